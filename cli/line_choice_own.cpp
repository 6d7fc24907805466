// The line over the platform's own driver (termios, or the Windows comm API) and, for
// --simulate, a virtual unit on a thread and a pseudo-terminal of its own (cli/virtual_line.h).
#include <iostream>

#include "cli/line_choice.h"
#include "cli/virtual_line.h"

namespace tvu {

bool CanSimulate() { return CanStartVirtualUnit(); }

bool ChooseLine(const std::string& port_text, bool simulate, bool jumpers_fitted, bool pacing, LineChoice& line,
                double block_write_ms, double adapter_latency_ms, const std::string& unit_label,
                SimRelink relink, bool adapter_refuses_low_latency) {
  std::string text = port_text;
  if (simulate) {
    std::string error;
    VirtualLineOptions options{jumpers_fitted, pacing, block_write_ms, adapter_latency_ms};
    options.relink_after_block = relink.after_block;
    options.relink_gap_seconds = relink.gap_seconds;
    options.adapter_refuses_low_latency = adapter_refuses_low_latency;
    line.unit = StartVirtualUnit(options, text, error);
    if (!line.unit) {
      std::cerr << "error: " << error << std::endl;
      return false;
    }
    std::cout << "Virtual unit " << unit_label << (jumpers_fitted ? " (jumpers fitted) on " : " on ") << text << std::endl;
  }
  line.port = ParsePortArgument(text);
  if (!line.port.error.empty()) {
    std::cerr << "error: " << line.port.error << std::endl;
    return false;
  }
  return true;
}

// The platform's driver (line_driver_own_win.cpp, line_driver_own_posix.cpp).
std::unique_ptr<CommDriver> MakeOwnLineDriver(const LineChoice& line);

std::unique_ptr<CommDriver> MakeLineDriver(const LineChoice& line) { return MakeOwnLineDriver(line); }

void PowerCycleVirtualUnit(LineChoice& line) { PowerCycleUnit(line.unit); }

}  // namespace tvu
