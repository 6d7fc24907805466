// The wait of the own event loop on POSIX systems: poll() on the drivers' descriptors, then only
// the sources the poll found ready, or whose asked-for look is due, are delivered, so that a
// station's wake costs the ports that have something, not every port it has.
#include <poll.h>

#include <algorithm>

#include "serial/notification_source.h"

namespace tvu {
namespace detail {
std::vector<NotificationSource*>& Sources();
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kNoLook = std::chrono::milliseconds::max();

// A look a source asked for (the last bytes leaving its device), from the wait that first asked
// until it is delivered: other sources waking the loop more often do not put it off.
struct Look {
  NotificationSource* source;
  Clock::time_point due;
};

std::vector<Look>& Looks() {
  static std::vector<Look> looks;
  return looks;
}

struct Entry {
  NotificationSource* source;
  std::size_t first, last;  // its objects in the poll's list
  bool look;
  Clock::time_point due;
};

bool StillThere(NotificationSource* source) {
  const auto& s = detail::Sources();
  return std::find(s.begin(), s.end(), source) != s.end();
}

}  // namespace

void WaitForNotifications(std::chrono::milliseconds timeout) {
  const auto start = Clock::now();
  std::vector<WaitObject> objects;
  std::vector<Entry> entries;
  std::vector<Look> looks;
  const std::vector<Look>& asked_before = Looks();
  for (NotificationSource* source : detail::Sources()) {
    Entry e{source, objects.size(), 0, false, {}};
    auto asked = kNoLook;
    source->CollectWaitObjects(objects, asked);
    e.last = objects.size();
    if (asked != kNoLook) {
      e.look = true;
      e.due = start + std::max(asked, std::chrono::milliseconds(0));
      for (const Look& l : asked_before) {
        if (l.source == source) e.due = std::min(e.due, l.due);
      }
      looks.push_back(Look{source, e.due});
      timeout = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(std::max(e.due - start, Clock::duration(0))));
    }
    entries.push_back(e);
  }
  Looks() = looks;
  std::vector<pollfd> fds;
  fds.reserve(objects.size());
  for (const WaitObject& o : objects) {
    fds.push_back(pollfd{static_cast<int>(o.handle), static_cast<short>(o.for_write ? POLLOUT : POLLIN), 0});
  }
  const auto ms = timeout.count() < 0 ? 0 : static_cast<int>(timeout.count());
  if (::poll(fds.data(), fds.size(), ms) < 0) {
    for (pollfd& p : fds) p.revents = 0;
  }
  const auto now = Clock::now();
  for (const Entry& e : entries) {
    Readiness ready;
    for (std::size_t i = e.first; i < e.last; ++i) {
      const short r = fds[i].revents;
      ready.readable = ready.readable || (r & POLLIN) != 0;
      ready.writable = ready.writable || (r & POLLOUT) != 0;
      ready.hung_up = ready.hung_up || (r & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    const bool due = e.look && now >= e.due;
    if (!ready.readable && !ready.writable && !ready.hung_up && !due) continue;
    // A handler may close its port (and so remove its source) while another is being told.
    if (!StillThere(e.source)) continue;
    auto& pending = Looks();
    pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Look& l) { return l.source == e.source; }),
                  pending.end());
    e.source->DeliverReady(ready);
  }
}

}  // namespace tvu
