#pragma once
// Ctrl-C and a termination request set a flag that the scripted operator looks at between ticks
// (stop_signal_posix.cpp, stop_signal_win.cpp).
#include <atomic>

namespace tvu {

void InstallStopSignals(std::atomic<bool>& flag);

}  // namespace tvu
