#pragma once
// The end of a scripted command's unit run as scripts see it: one record appended to the
// --record file, the result as JSON (--json) or as the final line "Result: ...". All of it is
// read from the typed outcome.
#include <chrono>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/event_stream.h"
#include "cli/port_choice.h"
#include "cli/script_output.h"
#include "forward/record_forwarder.h"
#include "record/record_file.h"
#include "record/record_hook.h"
#include "record/run_record.h"
#include "session/run_outcome.h"

namespace tvu {

// The port's short name in records and data directories: "COM3" for COMn, the USB slot of a
// device that has one ("usb-1.2", as the station names it), the device's file name otherwise
// ("ttyUSB0"; "pts3" for /dev/pts/3).
std::string PortLabel(const std::string& port_text);

// The record's program, version and host for this command line.
RecordSetup CommandLineRecordSetup();
// The record's port label and device for `--port port_text` as chosen.
// A virtual unit is "sim1", as the station names its first one.
void SetRecordPort(RecordSetup& record, const std::string& port_text, const PortChoice& port, bool virtual_unit = false);
// The device, its stable path and its adapter's serial number (root: where /sys and /dev are read).
void SetRecordDevice(RecordSetup& record, const std::string& device, const std::string& root = "/");

class RunReport {
 public:
  RunReport(const CommonOptions& common, RecordSetup setup, ScriptOutput& out);

  // Opens the record file and takes the input's digest when they are wanted; false (with the
  // error printed) when the record cannot be written or the input not read: nothing has started.
  bool Open();
  // The unit's run starts now: the record's start time.
  void Started() {
    started_ = std::chrono::system_clock::now();
    if (events_) events_->Begin();
  }
  // The event stream of --events, or null.
  EventStream* events() { return events_.get(); }
  // The command ends with `status` after `outcome`: a unit run (anything but a usage or input
  // error) is recorded, and the result is printed. A usage or input error whose run never got to
  // an end is "refused" for `refusal` (what was wrong). Returns the exit status, a failure when
  // the record could not be written.
  int Finish(RunOutcome outcome, int status, const std::string& refusal = {});
  // Refuses the run before the port is opened: the error printed, the result "refused", status 2.
  int Refuse(const std::string& refusal);

  RecordSetup& setup() { return setup_; }
  // `text` has been printed as an error: a result whose message it is does not repeat it.
  void ErrorPrinted(const std::string& text) { printed_error_ = text; }

 private:
  const CommonOptions& common_;
  RecordSetup setup_;
  ScriptOutput& out_;
  std::unique_ptr<RecordFile> file_;
  std::unique_ptr<RecordHook> hook_;
  std::unique_ptr<RecordForwarder> forwarder_;
  std::unique_ptr<EventStream> events_;
  std::string printed_error_;
  std::chrono::system_clock::time_point started_ = std::chrono::system_clock::now();
};

}  // namespace tvu
