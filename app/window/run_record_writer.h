#pragma once
// The window's --record FILE: every unit run the window finishes (main upload or factory run, a
// port that did not open too) is appended to the record file as it ends. Runs that never reached
// a unit (a refused file, a failed conversion) are not unit runs and are not recorded.
#include <chrono>
#include <functional>
#include <string>

#include "app/tform1.h"
#include "record/record_file.h"
#include "record/record_hook.h"
#include "record/run_record.h"
#include "session/run_events.h"

namespace tvu {

class UnitChecks;

class RunRecordWriter : public RunEvents {
 public:
  // `device_for` names the device a COM number opens. `file` (--record) and `hook` (--on-record)
  // may each be missing.
  RunRecordWriter(TForm1& form, RecordFile* file, RecordHook* hook, std::function<std::string(int)> device_for);

  // The serial and signature checks whose results go into each record (none: not checked).
  void SetChecks(UnitChecks* checks) { checks_ = checks; }

  void StateEntered(State from, State to) override;
  void Finished(const RunOutcome& outcome) override;

  // Called once a record is in the file (the forwarding sends it on).
  std::function<void()> appended;

 private:
  TForm1& form_;
  RecordFile* file_;
  RecordHook* hook_;
  UnitChecks* checks_ = nullptr;
  std::function<std::string(int)> device_for_;
  std::chrono::system_clock::time_point started_ = std::chrono::system_clock::now();
  std::string input_;  // the input's absolute path, taken as the run started
};

}  // namespace tvu
