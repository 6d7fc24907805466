#pragma once
// A run context over the test driver: the window's controls and their presenter, the run variables, Serial1 on a
// TestCommDriver, the capture log on a manual clock, and an engine whose tick first delivers
// the driver's pending notifications (the window's process-messages step).
#include <filesystem>
#include <string>
#include <vector>

#include "app/window_presenter.h"
#include "base/clock.h"
#include "capture/capture_log.h"
#include "engine/conversion_steps.h"
#include "engine/engine.h"
#include "link/rx_text.h"
#include "tests/support/test_comm_driver.h"
#include "serial/tserial.h"
#include "engine/run_context.h"
#include "session/run_events.h"
#include "session/run_vars.h"
#include "ui/form1_controls.h"

namespace tvu::testing {

// A fresh temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }   // ends in '/'
  std::string File(const std::string& name) const { return path_ + name; }
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

// Keeps every run event, in order, as text ("state 44>45", "sent 1/3", "resent 2/3 requested",
// "reply SEND BLOCK\r", "waiting waiting for response 1/12", "finished completed"), and the
// outcome of each Finished.
class RecordingEvents : public RunEvents {
 public:
  void StateEntered(State from, State to) override;
  void BlockSent(std::int32_t number, std::int32_t total) override;
  void BlockResent(std::int32_t number, std::int32_t total, ResendReason why) override;
  void ReplyReceived(std::string_view reply) override;
  void Waiting(Wait what, int seconds, int limit) override;
  void Finished(const RunOutcome& outcome) override;

  // The events whose text starts with `prefix`.
  std::vector<std::string> With(const std::string& prefix) const;

  std::vector<std::string> events;
  std::vector<RunOutcome> finished;
};

struct RunFixture {
  RunFixture();

  // Opens COM1 at `baud` as the port states would.
  void OpenPort(std::uint16_t baud = 38400);
  // Bytes arrive from the unit and the notification is delivered (ReadMessage runs).
  void Receive(const std::string& text);
  // What the program wrote since the last call, as text.
  std::string TakeWritten();
  // One tick of the window's timer: 50 ms of the steady clock pass first (the time of day moves
  // only when a test sets it).
  void Tick() {
    clock.AdvanceSteadySeconds(1.0 / kTicksPerSecond);
    engine.Timer1Timer();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Tick();
  }
  // Ticks until RunState is `state` (or `limit` ticks), returning the ticks taken.
  int TickUntil(State state, int limit = 5000) {
    int n = 0;
    for (; v.RunState != state && n < limit; ++n) Tick();
    return n;
  }
  // The flash code image a test gives the factory flow in place of the program's own (empty:
  // the program's own), and the conversion's view of it, logged as the factory states log it.
  std::vector<std::string> flash_code;
  FlashCode FlashCodeSource() {
    return FlashCode{c.FlashCodeLines(), [this](const std::string& line) { c.CaptureWrite(line, "[fsh]"); }};
  }
  std::vector<std::string> errors;   // what the engine reported
  int save_port_calls = 0;

  TestCommDriver driver;
  ManualClock clock;
  Form1Controls ui;
  WindowPresenter presenter{ui};
  RunVars v;
  TSerial serial;
  CaptureLog capture;
  RunContext c;
  Engine engine;
  std::vector<std::string> boxes;   // message boxes the serial component showed
  std::size_t written_seen = 0;
};

}  // namespace tvu::testing
