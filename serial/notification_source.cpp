#include "serial/notification_source.h"

#include <algorithm>

namespace tvu {
namespace detail {

std::vector<NotificationSource*>& Sources() {
  static std::vector<NotificationSource*> sources;
  return sources;
}

}  // namespace detail

void AddNotificationSource(NotificationSource* source) {
  auto& s = detail::Sources();
  if (std::find(s.begin(), s.end(), source) == s.end()) s.push_back(source);
}

void RemoveNotificationSource(NotificationSource* source) {
  auto& s = detail::Sources();
  s.erase(std::remove(s.begin(), s.end(), source), s.end());
}

void DeliverAllNotifications() {
  // A handler may close its port (and so remove its source) while it is being told: work on a
  // copy and skip those that left meanwhile.
  const std::vector<NotificationSource*> now = detail::Sources();
  for (NotificationSource* source : now) {
    const auto& s = detail::Sources();
    if (std::find(s.begin(), s.end(), source) != s.end()) source->DeliverNotifications();
  }
}

}  // namespace tvu
