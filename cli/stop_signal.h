#pragma once
// Ctrl-C, a termination request, a hang-up (the terminal closed) and a closed output (the reader
// of a pipe gone) set a flag that the scripted operator looks at between ticks, so that each of
// them ends the run the same way: the unit in progress recorded, ports and files closed
// (stop_signal_posix.cpp, stop_signal_win.cpp).
#include <atomic>

namespace tvu {

void InstallStopSignals(std::atomic<bool>& flag);

}  // namespace tvu
