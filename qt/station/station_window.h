#pragma once
// The station in the Qt window: the station's run (station/station_run.h, the same run the
// command line renders) behind a StationView, stepped by the window's 50 ms timer. The window
// prepares what the run needs as the command line does: the image converted once into the
// block file every port sends (its SHA-256 checked first when the line's set-up names one), the
// record file opened before any port, a data folder per port, a line per port.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/station/qt_port_line.h"
#include "qt/station/station_view.h"
#include "image/signature/image_signature.h"
#include "record/record_file.h"
#include "session/run_limits.h"
#include "station/serial_rule.h"
#include "station/station_profile.h"
#include "station/station_run.h"
#include "app/window/window_options.h"

namespace tvu::gui {

struct StationWindowSetup {
  std::string line_name;        // the line's name for the header ("Line 3"); empty: none
  std::string image;            // the firmware input (Intel HEX or a block file)
  std::string image_sha256;     // its expected SHA-256; empty: not checked
  int simulate = 0;             // this many virtual units in the window (sim1 ..)
  // How each virtual unit behaves, in order (missing ones: a plain unit); pacing as sim_pacing.
  std::vector<sim::UnitOptions> units;
  bool sim_pacing = true;
  std::vector<std::string> ports;  // COMn or device paths, after the virtual units
  int baud = 38400;
  bool fast = false;
  int count = 1;                // units per port; 0: until stopped
  RunLimits limits;
  std::string record;           // --record FILE
  std::string forward;          // postgresql://... or https://...: the records go on there (needs `record`)
  std::string on_record;        // --on-record COMMAND
  double on_record_timeout = 30;
  std::string data_dir;         // the station's data directory (each port: a folder in it)
  std::string program_path;
  bool sounds = true;
  bool locked = false;          // production mode
  SerialRule serials;
  // Only an image signed with this minisign public key is flashed (empty: no signature asked).
  std::string require_signature;
  std::string signature;        // the image's signature file (empty: the image + .minisig)
  int tick_ms = 50;
};

// The window's set-up from a station profile and the window's command line: what the command
// line gives (--record, --data-dir, --on-record, --fast) wins over the profile.
StationWindowSetup SetupFromProfile(const StationProfile& profile, const WindowOptions& options);

// "Line 3 — demo-firmware.h86, SHA-256 1a2b3c4d…" (ProfileHeadline's words).
std::string StationHeader(const std::string& line_name, const std::string& image, const std::string& sha256);

class StationWindow final : public QObject, private StationRunListener {
 public:
  // `options`: the window's command line, which wins over a profile opened in the window.
  explicit StationWindow(StationWindowSetup setup, WindowOptions options = {}, QObject* parent = nullptr);
  ~StationWindow() override;

  // A new set-up (a profile opened in the window); ignored while the station runs.
  void SetUp(StationWindowSetup setup);
  // Reads a profile and sets the station up with it; false (and the error shown) when refused.
  // A profile opened in the window leaves it open: production mode is for --station.
  bool OpenProfile(const std::string& path);

  // Converts the image, checks its digest, opens the record file and the lines. Empty when the
  // station can start; else why not (also shown in the window).
  std::string Prepare();
  // As the Start and Stop buttons.
  void Start();
  void Stop();
  void StopPort(std::size_t i);
  // The scanner's serial number for the port's next unit.
  void OfferSerial(std::size_t i, const std::string& serial);

  StationView& view() { return *view_; }
  StationRun* run() { return run_.get(); }
  bool running() const { return running_; }
  const std::string& problem() const { return problem_; }
  QtPortLine& line(std::size_t i) { return *lines_.at(i); }
  std::size_t port_count() const { return lines_.size(); }
  // The serial offered for the port's next unit (empty: none).
  const std::string& offered_serial(std::size_t i) const { return offered_.at(i); }

  // Every port is done (or the station was stopped) and the run is over.
  std::function<void()> on_finished;
  // An error the operator must see (a record not written, an image refused); tests replace it.
  std::function<void(const std::string&)> error_box;

 private:
  void Tick();
  void Render();
  void Finish();
  void ShowError(const std::string& text);
  // An action that arrives while a tick is under way (its message loop delivers clicks too)
  // waits for the tick to end.
  void Act(std::function<void()> action);
  StationRunSetup MakeRunSetup();

  void PortEvent(const PortStatus& port, const std::string& text, bool lasting) override;
  void PortError(const PortStatus& port, const std::string& text) override;
  void UnitEnded(StationPort& port, const RunOutcome& outcome, const nlohmann::ordered_json& record,
                 const std::string& result_line) override;
  void CableSuspect(const PortStatus& port) override;
  void FiguresChanged(const std::string& line) override;
  void RecordNotWritten(const PortStatus& port, const std::string& why) override;

  StationWindowSetup setup_;
  WindowOptions options_;
  std::unique_ptr<StationView> view_;
  QTimer timer_;
  std::vector<std::string> labels_;
  std::vector<std::unique_ptr<QtPortLine>> lines_;
  std::vector<std::string> offered_;
  std::unique_ptr<RecordFile> record_;
  std::unique_ptr<StationRun> run_;
  std::string data_;
  std::string block_file_;
  std::string sha256_;
  std::string input_;
  std::string start_dir_;
  std::string problem_;
  SignatureCheck signature_;
  bool prepared_ = false;
  bool running_ = false;
  bool in_tick_ = false;
  std::vector<std::function<void()>> pending_;
};

}  // namespace tvu::gui
