// The console's Ctrl-C and Ctrl-Break and a closing console window. The handler runs on a thread
// of the system's own; it only sets the flag.
#include <windows.h>

#include "cli/stop_signal.h"

namespace tvu {
namespace {

std::atomic<bool>* g_flag = nullptr;
std::atomic<long> g_first_event{-1};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  long none = -1;
  g_first_event.compare_exchange_strong(none, static_cast<long>(event));
  if (g_flag != nullptr) *g_flag = true;
  return TRUE;
}

}  // namespace

void InstallStopSignals(std::atomic<bool>& flag) {
  g_flag = &flag;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::string StopMessage() {
  switch (g_first_event.load()) {
    case CTRL_BREAK_EVENT: return "Stopped by the operator (Ctrl-Break)";
    case CTRL_CLOSE_EVENT: return "Stopped: the console window was closed";
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return "Stopped: the session ended";
    default: return "Stopped by the operator (Ctrl-C)";
  }
}

}  // namespace tvu
