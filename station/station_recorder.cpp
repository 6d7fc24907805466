#include "station/station_recorder.h"

#include "base/file_error.h"

namespace tvu {

nlohmann::ordered_json StationRecorder::UnitEnded(StationPort& port, const RunOutcome& o, const RecordSetup& setup) {
  results_[&port].push_back(std::string(ResultWord(o.end)));
  resends_[&port] += o.resends;  // a stopped unit's too: the summary says every resend
  if (!o.succeeded() && o.end != RunEnd::Interrupted) any_failed_ = true;
  const nlohmann::ordered_json r = RunRecord(setup, o, {port.unit_started(), std::chrono::system_clock::now()});
  if (record_ != nullptr) {
    try {
      record_->Append(r);
      ++records_written_;
    } catch (const FileError& e) {
      // A station must not lose its records silently: said at once, and the status fails.
      record_failed_ = true;
      notes_.RecordNotWritten(port.status(), e.what());
    }
  }
  // The floor's figures; a port whose units keep struggling is flagged for its cable.
  if (figures_ != nullptr && o.end != RunEnd::Interrupted) {
    const bool flagged = figures_->UnitEnded(port.setup().label, std::string(ResultWord(o.end)), o.resends,
                                             o.blocks_total, StationFigures::Clock::now());
    if (flagged) {
      port.SetCheckCable();
      notes_.CableSuspect(port.status());
    }
    notes_.FiguresChanged(figures_->Line(StationFigures::Clock::now()));
  }
  // The hook runs beside the station once the record is in its file.
  if (hook_ != nullptr) hook_->Run(r, port.setup().label + " unit " + std::to_string(port.status().unit));
  return r;
}

}  // namespace tvu
