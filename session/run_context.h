#pragma once
// What a run works with: the run variables, the window's control models, the serial port, the
// capture log and the clock. The window (TForm1) owns them all and hands this view to the
// engine, the link routines and the conversions.
#include <functional>
#include <string>

#include "base/clock.h"
#include "capture/capture_log.h"
#include "serial/tserial.h"
#include "session/run_events.h"
#include "session/run_limits.h"
#include "session/run_vars.h"
#include "ui/form1_controls.h"

namespace tvu {

struct RunContext {
  RunVars& v;
  Form1Controls& ui;
  TSerial& Serial1;
  CaptureLog& capture;
  Clock& clock;
  // Window operations the engine calls but that belong to the window (remembered port).
  std::function<void()> SavePortSettings;
  // The front end's observer of the run (may be null: nobody listens).
  RunEvents* events = nullptr;
  // Fast transfer: during the block dialogue a request line from the unit is acted on when it
  // arrives, not at the next tick, so the next block goes out at once. Off: one step per tick.
  bool fast_transfer = false;
  // True while a state runs from an arriving line between ticks: waits do not count it as a tick.
  bool between_ticks = false;
  // How the port reports name the line: empty for "Com N" (the window's COM ports); the command
  // line names a device it was given by its path, which it reaches through COM1 of the port map.
  std::string port_name = {};

  // "Com 3", or the device path the command line was given.
  std::string PortLabel() const {
    return port_name.empty() ? "Com " + std::to_string(Serial1.Port()) : port_name;
  }
  // Limits on the block transfer (none unless the front end sets them).
  RunLimits limits{};

  // The observer, or one that ignores everything when nobody listens.
  RunEvents& Events() {
    static RunEvents nobody;
    return events != nullptr ? *events : nobody;
  }

  bool CaptureOn() const { return capture.On(); }
  void CaptureWrite(std::string_view text, std::string_view tag) {
    if (capture.On()) capture.CaptureWrite(text, tag);
  }
};

}  // namespace tvu
