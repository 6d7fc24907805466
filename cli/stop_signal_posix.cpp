#include <csignal>

#include "cli/stop_signal.h"

namespace tvu {
namespace {

std::atomic<bool>* g_flag = nullptr;
extern "C" void OnStopSignal(int) {
  if (g_flag != nullptr) *g_flag = true;
}

}  // namespace

void InstallStopSignals(std::atomic<bool>& flag) {
  g_flag = &flag;
  // Without SA_RESTART, so that a wait for the operator's Enter is interrupted too.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace tvu
