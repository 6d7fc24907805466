// Windows has no pseudo-terminals: the window built there cannot start a virtual unit in its own
// process. Starting one reports why; a unit on a Linux machine (tvuflash-sim) or a real unit is
// reached through a COM port instead.
#include <stdexcept>

#include "sim/pty_line.h"

namespace tvu::sim {

PtyLine::PtyLine(LineEnd& far_end) : PtyLine(UnitOptions{}) { far_end_ = &far_end; }

PtyLine::PtyLine(UnitOptions options) : unit_(std::move(options)) {
  throw std::runtime_error("no virtual unit on Windows: this system has no pseudo-terminals");
}

PtyLine::~PtyLine() = default;

std::uint32_t PtyLine::ProgramBaud() const { return 0; }

void PtyLine::PowerCycle() {}
void PtyLine::Pump() {}
void PtyLine::ReadMaster() {}
void PtyLine::Flush() {}
timespec PtyLine::TickIn() const { return {}; }
void PtyLine::Tick() {}

std::uint32_t BaudOfSpeed(unsigned long) { return 0; }

}  // namespace tvu::sim
