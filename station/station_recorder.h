#pragma once
// What a station keeps of each unit as its run ends, whichever front end shows the station: the
// unit's record (appended to the record file, then handed to the hook), the floor's figures and
// the flag on a port whose cable is suspect, and per port the results and resends its summary
// counts.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "record/record_file.h"
#include "record/record_hook.h"
#include "record/run_record.h"
#include "station/station_figures.h"
#include "station/station_port.h"

namespace tvu {

// What the front end shows of a unit's end as the recorder gets to it.
class StationNotes {
 public:
  virtual ~StationNotes() = default;
  // The record file did not take the unit's record: the station must not end in success.
  virtual void RecordNotWritten(const PortStatus& port, const std::string& why) = 0;
  // This unit made its port suspect (said once per port).
  virtual void CableSuspect(const PortStatus& port) = 0;
  // The station's figures after the unit.
  virtual void FiguresChanged(const std::string& line) = 0;
};

class StationRecorder {
 public:
  // `record`: the record file, or none.
  StationRecorder(RecordFile* record, StationNotes& notes) : record_(record), notes_(notes) {}

  // The hook run beside the station once each record is in its file.
  void SetHook(RecordHook* hook) { hook_ = hook; }
  void SetFigures(StationFigures* figures) { figures_ = figures; }

  // A unit's run on `port` ended; `setup` is the record's set-up for this port (its label and
  // device). Returns the unit's record.
  nlohmann::ordered_json UnitEnded(StationPort& port, const RunOutcome& o, const RecordSetup& setup);

  // A unit failed, a record was not written or the hook failed.
  bool any_failed() const { return any_failed_ || record_failed_ || (hook_ != nullptr && hook_->failed() > 0); }
  bool record_failed() const { return record_failed_; }
  // Records the record file took.
  int records_written() const { return records_written_; }
  const std::vector<std::string>& results(StationPort& port) { return results_[&port]; }
  int resends(StationPort& port) { return resends_[&port]; }

 private:
  RecordFile* record_;
  StationNotes& notes_;
  RecordHook* hook_ = nullptr;
  StationFigures* figures_ = nullptr;
  std::map<StationPort*, std::vector<std::string>> results_;
  std::map<StationPort*, int> resends_;
  bool any_failed_ = false;
  bool record_failed_ = false;
  int records_written_ = 0;
};

}  // namespace tvu
