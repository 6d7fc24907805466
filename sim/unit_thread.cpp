#include "sim/unit_thread.h"

#include <cerrno>
#include <poll.h>

namespace tvu::sim {

// The thread holds no descriptor of its own (no wake-up pipe): a station's budget of open files
// counts the pty's two ends only, and the thread sees the stop on its next tick.
UnitThread::UnitThread(UnitOptions options) : line_(std::move(options)) {
  thread_ = std::thread([this] { Run(); });
}

UnitThread::~UnitThread() {
  stop_ = true;
  thread_.join();
}

void UnitThread::PowerCycle() {
  std::lock_guard lock(mutex_);
  line_.PowerCycle();
}

void UnitThread::SetRelink(PtyLine::Relink relink) {
  std::lock_guard lock(mutex_);
  line_.SetRelink(std::move(relink));
}

bool UnitThread::RequestLowLatency() {
  std::lock_guard lock(mutex_);
  return line_.RequestLowLatency();
}

double UnitThread::AdapterLatencyMs() {
  std::lock_guard lock(mutex_);
  return line_.AdapterLatencyMs();
}

void UnitThread::WithUnit(const std::function<void(VirtualUnit&)>& look) {
  std::lock_guard lock(mutex_);
  look(line_.unit());
}

void UnitThread::Run() {
  while (!stop_) {
    pollfd fds[1] = {{line_.MasterFd(), POLLIN, 0}};
    timespec wait{};
    {
      std::lock_guard lock(mutex_);
      wait = line_.TickIn();
    }
    const int n = ::ppoll(fds, 1, &wait, nullptr);
    if (n < 0 && errno != EINTR) return;
    std::lock_guard lock(mutex_);
    if (n > 0 && (fds[0].revents & POLLIN) != 0) line_.ReadMaster();
    line_.Tick();
  }
}

}  // namespace tvu::sim
