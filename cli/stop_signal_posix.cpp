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
  // A write to a pipe nobody reads any more then fails (EPIPE) instead of killing the process,
  // and the flag makes the run end as after Ctrl-C.
  for (const int s : {SIGINT, SIGTERM, SIGPIPE}) sigaction(s, &action, nullptr);
  // A hang-up that was set aside when the program was started (nohup) stays set aside.
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
}

}  // namespace tvu
