#pragma once
// What the link routines work with: the serial component, the capture log, the run variables
// they read and write (received text, wait counters, the block buffer and file) and the run's
// observer. No window: what a routine did it returns or tells the observer; the state that
// called it decides what the operator sees.
#include <string_view>

#include "capture/capture_log.h"
#include "serial/tserial.h"
#include "session/run_events.h"
#include "session/run_vars.h"

namespace tvu {

struct Line {
  RunVars& v;
  TSerial& Serial1;
  CaptureLog& capture;
  // The front end's observer of the run (may be null: nobody listens).
  RunEvents* events = nullptr;
  // Fast transfer: during the block dialogue a request line from the unit is acted on when it
  // arrives, not at the next tick, so the next block goes out at once. Off: one step per tick.
  bool fast_transfer = false;
  // True while a state runs from an arriving line between ticks: waits do not count it as a tick.
  bool between_ticks = false;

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
