// The wait of the own event loop on POSIX systems: poll() on the drivers' descriptors.
#include <poll.h>

#include "serial/notification_source.h"

namespace tvu {
namespace detail {
std::vector<NotificationSource*>& Sources();
}

void WaitForNotifications(std::chrono::milliseconds timeout) {
  std::vector<WaitObject> objects;
  for (NotificationSource* source : detail::Sources()) source->CollectWaitObjects(objects, timeout);
  std::vector<pollfd> fds;
  for (const WaitObject& o : objects) {
    fds.push_back(pollfd{static_cast<int>(o.handle), static_cast<short>(o.for_write ? POLLOUT : POLLIN), 0});
  }
  const auto ms = timeout.count() < 0 ? 0 : static_cast<int>(timeout.count());
  ::poll(fds.data(), fds.size(), ms);
  DeliverAllNotifications();
}

}  // namespace tvu
