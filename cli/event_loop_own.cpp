// The command line's own loop, for the build without Qt: between ticks it waits on the open
// ports' drivers (serial/notification_source.h), which deliver their notifications on this
// thread as soon as something happens; the tick comes every period on the steady clock.
#include <algorithm>

#include "cli/event_loop.h"
#include "serial/notification_source.h"

namespace tvu {

struct EventLoopOwner::Impl {};

EventLoopOwner::EventLoopOwner(int&, char**) : impl_(std::make_unique<Impl>()) {}
EventLoopOwner::~EventLoopOwner() = default;

// What is pending is what a look without waiting finds: the ports with nothing are left alone.
void ProcessPendingEvents() { WaitForNotifications(std::chrono::milliseconds(0)); }

void RunTicks(std::chrono::milliseconds period, const std::function<bool()>& tick) {
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now() + period;
  for (;;) {
    for (auto now = Clock::now(); now < next; now = Clock::now()) {
      WaitForNotifications(std::chrono::ceil<std::chrono::milliseconds>(next - now));
    }
    // A tick that took longer than the period is not made up for by ticks back to back.
    next = std::max(next + period, Clock::now());
    if (!tick()) return;
  }
}

}  // namespace tvu
