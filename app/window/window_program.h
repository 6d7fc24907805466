#pragma once
// What both window programs set up the same way around their view: the window logic TForm1 over
// the host's serial driver, with the options' limits, and the records of --record and
// --on-record. The record file is opened before the form is made: one that cannot be written
// stops the program before any unit is started.
#include <functional>
#include <memory>
#include <string>

#include "app/tform1.h"
#include "app/window/window_options.h"
#include "forward/record_forwarder.h"
#include "base/clock.h"
#include "record/record_file.h"
#include "record/record_hook.h"

namespace tvu {

class Form1ViewCore;
class RunRecordWriter;
class UnitChecks;

class WindowProgram {
 public:
  // `device_for` names the device a COM number opens with `driver`.
  WindowProgram(const WindowOptions& options, CommDriver& driver, std::function<std::string(int)> device_for);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  TForm1& form() { return *form_; }
  // The signature and serial checks the options ask for, on the view: the serial field shown
  // when serials are asked for, a refused input or serial shown in the panel's status lines.
  void AttachChecks(Form1ViewCore& view);
  // An --on-record command is set: its hooks are to be looked at now and then (PollHooks).
  bool HasHooks() const { return hook_ != nullptr; }
  // Takes the hooks that ended.
  void PollHooks();
  // Gives the hooks still running their time; what they report from here on goes to the error
  // stream, the window being gone.
  void FinishHooks();
  // --forward is set: the line below is to be looked at now and then.
  bool Forwarding() const { return forwarder_ != nullptr; }
  // "records: 3 waiting for postgresql://db/factory (why)", or empty when nothing waits.
  std::string RecordsWaiting() const;

 private:
  SystemClock clock_;
  std::unique_ptr<RecordFile> record_file_;
  std::unique_ptr<UnitChecks> checks_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<RecordHook> hook_;
  std::unique_ptr<RunRecordWriter> record_writer_;
  std::unique_ptr<RecordForwarder> forwarder_;
};

// The text beside the logo while COM1 is the program's virtual unit; empty without --simulate.
std::string VirtualUnitNote(const WindowOptions& options);

}  // namespace tvu
