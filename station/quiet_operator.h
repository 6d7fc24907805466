#pragma once
// The window logic with an operator who reads nothing off the window: a station shows its own
// line per port instead of the window's texts, and its port clicks the handlers as the operator
// at the bench would.
#include <functional>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "base/clock.h"

namespace tvu {

class PortOperator {
 public:
  // `process_messages`: the front end's loop delivers what is waiting (the first step of a tick).
  PortOperator(TForm1& form, std::function<void()> process_messages);

  // Clicks a handler the way the window does: an error it raises goes to the form's ShowError,
  // and the run stays where it was. False when the handler failed.
  bool Click(void (TForm1::*handler)());
  // Chooses a file in the file chooser as an operator typing its name and pressing OK.
  void ChooseFile(const std::string& path);
  // Ends cleanly: files closed, capture closed, port closed. Returns what could not be closed.
  std::vector<std::string> Shutdown();

 private:
  TForm1& form_;
  std::string pending_choice_;
};

struct QuietOperator {
  // `form`: the port's window logic set-up; its driver and clock are set here.
  QuietOperator(CommDriver& driver, Form1Setup form_setup, std::function<void()> process_messages);

  SystemClock clock;
  TForm1 form;
  PortOperator op;
};

}  // namespace tvu
