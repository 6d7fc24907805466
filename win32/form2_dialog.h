#pragma once
// The file chooser Form2: a modal window over TForm2's control models. What the operator does
// goes to TForm2's handlers and link methods; the window closes as soon as ModalResult is set.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tform2.h"
#include "win32/control_views.h"

namespace tvu::win32 {

inline constexpr const wchar_t* kForm2Class = L"TVUflashForm2";

class Form2Dialog {
 public:
  Form2Dialog(TForm2& form, std::function<void(const std::string&)> report_error);
  ~Form2Dialog();
  Form2Dialog(const Form2Dialog&) = delete;
  Form2Dialog& operator=(const Form2Dialog&) = delete;

  // Shows the chooser modally over `owner` at `scale`; returns when it closed.
  void Exec(HWND owner, const DesignScale& scale);
  HWND hwnd() const { return hwnd_; }
  // The child window of a control (nullptr for an unknown name).
  HWND ControlWindow(const std::string& name) const;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Build();
  void Render();
  void Act(const std::function<void()>& action);
  std::vector<std::string> DirectoryItems() const;
  void OpenDirectoryItem(int row);
  // OK (or Enter): a folder typed into the name box is opened, a name that is not a file is
  // said in a box; the chooser stays open for both. A file closes it as the logic does.
  void PressOk();

  TForm2& form_;
  std::function<void(const std::string&)> report_error_;
  HWND hwnd_ = nullptr;
  ViewSet views_;
  ControlView* ok_ = nullptr;
  ControlView* cancel_ = nullptr;
  DesignScale scale_;
  bool rescaled_ = true;
};

}  // namespace tvu::win32
