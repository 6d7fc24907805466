// The wait of the own event loop on Windows: the drivers' event handles (overlapped reads,
// writes and comm event waits) in one WaitForMultipleObjects.
#include <windows.h>

#include <algorithm>

#include "serial/notification_source.h"

namespace tvu {
namespace detail {
std::vector<NotificationSource*>& Sources();
}

void WaitForNotifications(std::chrono::milliseconds timeout) {
  std::vector<WaitObject> objects;
  for (NotificationSource* source : detail::Sources()) source->CollectWaitObjects(objects, timeout);
  std::vector<HANDLE> handles;
  for (const WaitObject& o : objects) {
    if (handles.size() < MAXIMUM_WAIT_OBJECTS) handles.push_back(reinterpret_cast<HANDLE>(o.handle));
  }
  const DWORD ms = static_cast<DWORD>(std::max<long long>(0, timeout.count()));
  if (handles.empty()) {
    ::Sleep(ms);
  } else {
    ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, ms);
  }
  DeliverAllNotifications();
}

}  // namespace tvu
