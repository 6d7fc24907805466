#pragma once
// The station window's station: the shared run core (station/station_run.h) over the system's
// COM ports, with the same records, hook, cable rule and figures as `tvuflash station`.
#include <memory>
#include <string>
#include <vector>

#include "record/record_file.h"
#include "station/station_run.h"
#include "win32/station/com_port_line.h"
#include "win32/station/station_plan.h"
#include "win32/station/station_source.h"

namespace tvu::win32 {

class StationRunSource final : public StationSource, private StationRunListener {
 public:
  // Converts the image once and opens the record file; nothing is sent and no port opens.
  // nullptr with the reason in `error` when the image or the record file cannot be used.
  static std::unique_ptr<StationRunSource> Make(const StationPlan& plan, const std::string& program_path,
                                                std::string& error);
  ~StationRunSource() override;

  const StationHeader& header() const override { return header_; }
  std::size_t ports() const override { return run_->port_count(); }
  const PortStatus& status(std::size_t port) const override { return run_->status(port); }
  std::string result_line(std::size_t port) const override;
  StationNumbers numbers() const override;
  void Start() override { run_->Start(); }
  bool Tick() override { return run_->Tick(); }
  void Stop() override { run_->Stop(); }
  void StopPort(std::size_t port) override { run_->StopPort(port); }
  bool WantsSerial(std::size_t port) const override;
  void GiveSerial(std::size_t port, const std::string& serial) override;
  std::string serial_note(std::size_t port) const override;

  StationRun& run() { return *run_; }
  // The errors the ports reported (a record not written, a hook that failed), newest last.
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  StationRunSource() = default;
  void PortError(const PortStatus& port, const std::string& text) override;
  void RecordNotWritten(const PortStatus& port, const std::string& why) override;

  StationHeader header_;
  std::unique_ptr<RecordFile> record_;
  std::vector<std::unique_ptr<ComPortLine>> lines_;
  std::unique_ptr<StationRun> run_;
  std::vector<std::string> errors_;
  // Per port: why its last serial was refused.
  std::vector<std::string> serial_notes_;
};

}  // namespace tvu::win32
