#pragma once
// The command line's event loop: a tick every 50 ms and the port's notifications, all on the one
// thread. The scripted operator (and a station of several operators) run on it; which loop it is
// (Qt's, or one of our own in a build without Qt) is chosen by the build.
#include <chrono>
#include <functional>
#include <memory>

namespace tvu {

// Owns the loop for the life of a command (in the Qt build, the QCoreApplication).
class EventLoopOwner {
 public:
  EventLoopOwner(int& argc, char** argv);
  ~EventLoopOwner();
  EventLoopOwner(const EventLoopOwner&) = delete;
  EventLoopOwner& operator=(const EventLoopOwner&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Delivers the notifications that are waiting (bytes arrived, transmit empty) without waiting:
// the first step of every tick. Does nothing when no loop is owned.
void ProcessPendingEvents();

// Calls `tick` every `period` until it returns false.
void RunTicks(std::chrono::milliseconds period, const std::function<bool()>& tick);

}  // namespace tvu
