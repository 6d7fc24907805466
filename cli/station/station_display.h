#pragma once
// What a station shows while it works. On a terminal: one live line per port, redrawn in place
// (port, unit number on that port, phase, block n of m with percent and rate, the last result,
// units ok and failed so far), with the units' results and the errors scrolling above it.
// Piped: one plain line per event, each beginning with the port, for logs and scripts; a port's
// blocks sent again are told at most once a second, the latest with the count so far.
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "station/station_port.h"

namespace tvu {

class StationDisplay {
 public:
  // `columns`: the terminal's width; the live lines are cut to it so that none wraps.
  StationDisplay(std::ostream& out, std::ostream& err, bool terminal, int columns);

  // An event of a port; `lasting` ones (a unit's result, a port lost) stay on a terminal too.
  void Event(const PortStatus& port, const std::string& text, bool lasting);
  // An error report of a port, on the error stream.
  void Error(const PortStatus& port, const std::string& text);
  // A traced line of a port (-v), on the error stream after the port's label.
  void Trace(const PortStatus& port, const std::string& line);
  // The station's figures: on a terminal a live line below the ports', piped a line of its own
  // ("station: ...") each time they change.
  void Figures(const std::string& line);
  // Redraws the live lines (on a terminal; at most every 100 ms unless forced).
  void Show(const std::vector<const PortStatus*>& ports, bool force = false);
  // The live lines stay as last drawn; the cursor goes below them.
  void Finish();

  bool terminal() const { return terminal_; }

  // The clock by which resends are told at most once a second (tests); unset: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> clock;

  // One port's live line.
  // At most `columns` characters (0: no limit): what matters least goes first (the last result,
  // the padding, the rate, the percent), the counts never.
  static std::string LiveLine(const PortStatus& port, int label_width, int columns = 0);

 private:
  // A port's resends while its lines go to a log: a unit on a bad cable sends thousands.
  struct Resends {
    int unit = 0;
    int seen = 0;                  // the port's count at its last event
    std::string held;              // the latest resend not printed yet
    std::chrono::steady_clock::time_point told{};  // when one was last printed
  };
  std::chrono::steady_clock::time_point Now() const;
  void PrintHeld(Resends& r);
  void ClearLive();
  void DrawLive();
  std::ostream& out_;
  std::ostream& err_;
  bool terminal_;
  int columns_;
  std::vector<std::string> live_;   // the lines as drawn now
  std::string figures_;             // the station's line below the ports' on a terminal
  std::size_t drawn_ = 0;           // how many are on the screen below the scrolling part
  std::chrono::steady_clock::time_point last_draw_{};
  std::map<std::string, Resends> resends_;  // by port label
};

// The table printed when the station ends.
struct PortSummary {
  std::string label;
  int ok = 0;
  int failed = 0;
  double ms_per_block = 0;          // over the port's completed transfers; 0: none
  std::vector<std::string> results; // each unit's result word, in order
  int resends = 0;                  // blocks sent again, over all the port's units
};

void PrintSummary(std::ostream& out, const std::vector<PortSummary>& ports);

}  // namespace tvu
