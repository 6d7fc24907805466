#pragma once
// What a station tile shows of its port, as plain values: the window paints these and repaints a
// tile only when they differ from what it painted last. The big result band reads from two
// metres: pass green, fail red, working blue, waiting for a unit grey, "check cable" amber.
#include <string>

#include "station/station_port.h"

namespace tvu::win32 {

enum class TileTone { Waiting, Working, Pass, Fail, CheckCable };

struct TileLook {
  std::string label;      // "COM3"
  std::string unit;       // "unit 2"
  std::string phase;      // "sending blocks"
  std::string progress;   // "block 812 of 2052, 41.3 blocks/s" (empty outside the transfer)
  int permille = 0;       // the progress bar, 0..1000
  std::string big;        // "PASS", "FAIL", "WORKING", "WAITING", "CHECK CABLE"
  TileTone tone = TileTone::Waiting;
  std::string counts;     // "3 ok, 1 failed"
  std::string reason;     // a failed unit's result line; empty otherwise
  bool check_cable = false;  // the port is flagged for its cable or adapter (a mark beside the label)
  bool stoppable = false;    // the port can still be stopped
  friend bool operator==(const TileLook&, const TileLook&) = default;
};

// `result_line` is the command line's result line of the port's last unit (with the port's own
// reason when it did not open); shown under a failed result until the port's next unit starts.
// `serial_note`: why the serial last scanned for the port was refused (shown while it asks again).
TileLook LookOf(const PortStatus& port, const std::string& result_line, const std::string& serial_note = {});

// The phase in the operator's words.
const char* PhaseWords(PortPhase phase);

}  // namespace tvu::win32
