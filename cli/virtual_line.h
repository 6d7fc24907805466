#pragma once
// The virtual unit that --simulate starts inside the command line: on a pseudo-terminal of its
// own and a thread of its own (virtual_line_posix.cpp); a system without pseudo-terminals has
// none (virtual_line_win.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvu {

struct VirtualLineOptions {
  bool jumpers_fitted = false;
  bool pacing = true;
  double block_write_ms = 0;
  double adapter_latency_ms = 0;  // a USB adapter's latency timer between unit and program
  bool adapter_refuses_low_latency = false;  // its driver refuses the low-latency request
  // The unit's line drops once when this block has arrived (0: never) and comes back after the
  // gap on a new pty, reached through the same link name.
  int relink_after_block = 0;
  double relink_gap_seconds = 2;
};

// Whether this build can start a virtual unit.
bool CanStartVirtualUnit();

// Starts a unit; on success `device` is the device to open. Returns null and sets `error` when
// it cannot be started.
std::shared_ptr<void> StartVirtualUnit(const VirtualLineOptions& options, std::string& device, std::string& error);

// The program's low-latency request to the unit's modelled adapter (false: refused), and the
// adapter's latency timer in ms as its driver shows it (0: none). A pty carries no serial ioctl:
// the program's driver passes its request on through these.
bool RequestVirtualLowLatency(const std::shared_ptr<void>& unit);
double VirtualAdapterLatencyMs(const std::shared_ptr<void>& unit);

// The operator switches the unit that StartVirtualUnit gave off and on.
void PowerCycleUnit(const std::shared_ptr<void>& unit);

// The unit as an upload of these blocks (an upload block file's bytes) left it, its application
// running; returns the blocks it took (0 with no unit).
int RunUnitFlashedWith(const std::shared_ptr<void>& unit, const std::vector<std::uint8_t>& blocks);

}  // namespace tvu
