// Windows has no pseudo-terminals: the window built there cannot start a virtual unit in its own
// process. Starting one reports why; a unit on a Linux machine (tvuflash-sim) or a real unit is
// reached through a COM port instead.
#include <QSocketNotifier>
#include <QTimer>
#include <stdexcept>

#include "sim/pty_unit.h"

namespace tvu::sim {

PtyUnit::PtyUnit(UnitOptions options) : unit_(options) {
  throw std::runtime_error("no virtual unit on Windows: this system has no pseudo-terminals");
}

PtyUnit::PtyUnit(LineEnd& far_end) : PtyUnit(UnitOptions{}) { far_end_ = &far_end; }

PtyUnit::~PtyUnit() = default;

std::uint32_t PtyUnit::ProgramBaud() const { return 0; }

void PtyUnit::PowerCycle() {}

std::uint32_t BaudOfSpeed(unsigned long) { return 0; }

}  // namespace tvu::sim
