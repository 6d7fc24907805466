#pragma once
// Drivers whose notifications come straight from the operating system (the Windows driver, the
// POSIX driver of the build without Qt) are looked after by the program's own event loop: it
// waits until one of them has something to tell or the next tick is due, then lets deliver those
// that have something (on POSIX; on Windows each of them). All of it on the one thread; nothing
// here starts a thread.
#include <chrono>
#include <cstdint>
#include <vector>

namespace tvu {

// Something the loop waits on: a HANDLE on Windows, a descriptor on POSIX (for reading, or for
// writing when `for_write` is set).
struct WaitObject {
  std::intptr_t handle = 0;
  bool for_write = false;
};

// What a wait found of one source's objects.
struct Readiness {
  bool readable = false;
  bool writable = false;
  bool hung_up = false;  // the far end went away (a terminal hung up, a pseudo-terminal's master closed)
};

class NotificationSource {
 public:
  virtual ~NotificationSource() = default;
  // Hands what happened since the last call (bytes arrived, the transmit queue ran empty) to the
  // driver's sink and starts sending what waits to go out. Never waits.
  virtual void DeliverNotifications() = 0;
  // The same after a wait that found `ready` of the source's objects (or the look it asked for
  // came due: nothing ready): a source may leave alone what the wait says has nothing.
  virtual void DeliverReady(const Readiness&) { DeliverNotifications(); }
  // What to wait on until something happens. A source that must look again soon without an
  // object to wait on (the last bytes still leaving the device) lowers `at_most`.
  virtual void CollectWaitObjects(std::vector<WaitObject>& objects, std::chrono::milliseconds& at_most) = 0;
};

// A driver registers itself while it has a port open.
void AddNotificationSource(NotificationSource* source);
void RemoveNotificationSource(NotificationSource* source);

// Lets every source deliver, without waiting.
void DeliverAllNotifications();

// Waits until a source has something or `timeout` has passed, then lets deliver the sources whose
// objects are ready and those whose asked-for look is due (on Windows: every source). A timeout
// of 0 looks without waiting.
void WaitForNotifications(std::chrono::milliseconds timeout);

}  // namespace tvu
