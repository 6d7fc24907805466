#pragma once
// The line a scripted command talks over: the port given with --port, or a virtual unit that the
// command starts on a thread of its own (--simulate), reached through the port map's COM1. The
// driver is the platform's own (termios on Linux, the comm API on Windows), never Qt's: the
// command line needs no Qt (line_choice_own.cpp).
#include <memory>
#include <string>

#include "cli/port_choice.h"
#include "serial/comm_driver.h"

namespace tvu {

struct LineChoice {
  std::shared_ptr<void> unit;  // the virtual unit, when simulating; it lives as long as the choice
  PortChoice port;
};

// Whether this build can start a virtual unit in its own process (--simulate).
bool CanSimulate();

// Starts the virtual unit when asked for and resolves the port; prints the reason and returns
// false for a port text that is no port.
// `block_write_ms` is the virtual unit's flash write time per block, `adapter_latency_ms` the
// latency timer of a USB adapter modelled between it and the program; `unit_label` names the
// virtual unit as the records and the station do; `relink` drops its line once;
// `adapter_refuses_low_latency` models an adapter driver that refuses the low-latency request.
struct SimRelink {
  int after_block = 0;  // 0: the line never drops
  double gap_seconds = 2;
};
bool ChooseLine(const std::string& port_text, bool simulate, bool jumpers_fitted, bool pacing, LineChoice& line,
                double block_write_ms = 0, double adapter_latency_ms = 0, const std::string& unit_label = "sim1",
                SimRelink relink = {}, bool adapter_refuses_low_latency = false);

// The adapter's latency timer in ms when the line's driver refused the low-latency request and the
// timer can be read (Linux: the adapter's latency_timer; a virtual unit: its modelled adapter);
// 0 where the request was taken, no timer is there, or it cannot be read. `setting` is then how
// the user sets it to 1 ms.
int RefusedAdapterLatencyMs(const LineChoice& line, CommDriver& driver, std::string& setting);

// The port driver for the line, the chosen device (if any) mapped onto its COM number; a driver
// of its own for each line (a station has one per port).
std::unique_ptr<CommDriver> MakeLineDriver(const LineChoice& line);

// The operator switches the virtual unit off and on (the next unit on a station's port); nothing
// when the line has no virtual unit.
void PowerCycleVirtualUnit(LineChoice& line);

}  // namespace tvu
