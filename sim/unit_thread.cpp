#include "sim/unit_thread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace tvu::sim {

UnitThread::UnitThread(UnitOptions options) : line_(std::move(options)) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  thread_ = std::thread([this] { Run(); });
}

UnitThread::~UnitThread() {
  const char stop = 1;
  while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void UnitThread::PowerCycle() {
  std::lock_guard lock(mutex_);
  line_.PowerCycle();
}

void UnitThread::WithUnit(const std::function<void(VirtualUnit&)>& look) {
  std::lock_guard lock(mutex_);
  look(line_.unit());
}

void UnitThread::Run() {
  for (;;) {
    pollfd fds[2] = {{line_.MasterFd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    timespec wait{};
    {
      std::lock_guard lock(mutex_);
      wait = line_.TickIn();
    }
    const int n = ::ppoll(fds, 2, &wait, nullptr);
    if (n < 0 && errno != EINTR) return;
    if (n > 0 && fds[1].revents != 0) return;
    std::lock_guard lock(mutex_);
    if (n > 0 && (fds[0].revents & POLLIN) != 0) line_.ReadMaster();
    line_.Tick();
  }
}

}  // namespace tvu::sim
