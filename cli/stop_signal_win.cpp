// The console's Ctrl-C and Ctrl-Break and a closing console window. The handler runs on a thread
// of the system's own; it only sets the flag.
#include <windows.h>

#include "cli/stop_signal.h"

namespace tvu {
namespace {

std::atomic<bool>* g_flag = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  if (g_flag != nullptr) *g_flag = true;
  return TRUE;
}

}  // namespace

void InstallStopSignals(std::atomic<bool>& flag) {
  g_flag = &flag;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tvu
