#include "win32/message_loop.h"

// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "serial/notification_source.h"

namespace tvu {
namespace detail {
std::vector<NotificationSource*>& Sources();
}
}  // namespace tvu

namespace tvu::win32 {
namespace {

std::map<HWND, HACCEL>& Accelerators() {
  static std::map<HWND, HACCEL> tables;
  return tables;
}

// Keyboard navigation (Tab, Alt+letter, Enter, Esc) in the program's windows.
void Dispatch(MSG& msg) {
  HWND root = msg.hwnd != nullptr ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (const auto keys = Accelerators().find(root);
      keys != Accelerators().end() && ::TranslateAcceleratorW(root, keys->second, &msg)) {
    return;
  }
  if (root != nullptr && ::IsDialogMessageW(root, &msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

// Dispatches what waits; false on WM_QUIT (with its code).
bool DispatchWaiting(int& quit_code) {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit_code = static_cast<int>(msg.wParam);
      return false;
    }
    Dispatch(msg);
  }
  return true;
}

void WaitForMessagesOrPorts() {
  std::vector<WaitObject> objects;
  // The wait starts at 50 ms, and each source receives it by reference together with the handle
  // list.
  std::chrono::milliseconds at_most(50);
  for (NotificationSource* source : detail::Sources()) source->CollectWaitObjects(objects, at_most);
  std::vector<HANDLE> handles;
  for (const WaitObject& o : objects) {
    // At most 63 handles are kept, since the call accepts one fewer than MAXIMUM_WAIT_OBJECTS
    // (64).
    if (handles.size() + 1 < MAXIMUM_WAIT_OBJECTS) handles.push_back(reinterpret_cast<HANDLE>(o.handle));
  }
  // A negative time would turn into a huge unsigned wait, so it becomes 0.
  const DWORD ms = static_cast<DWORD>(std::max<long long>(0, at_most.count()));
  ::MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.empty() ? nullptr : handles.data(), ms,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace

int RunMessageLoop(const std::function<bool()>& done, bool nested) {
  for (;;) {
    DeliverAllNotifications();
    int code = 0;
    if (!DispatchWaiting(code)) {
      if (nested) ::PostQuitMessage(code);
      return code;
    }
    // Tested after dispatching and before waiting, so a handler that ends a modal window does not
    // cost another wait.
    if (done && done()) return -1;
    WaitForMessagesOrPorts();
  }
}

void SetAccelerators(HWND root, HACCEL table) {
  if (table == nullptr) Accelerators().erase(root);
  else Accelerators()[root] = table;
}

void ProcessPendingMessages() {
  DeliverAllNotifications();
  int code = 0;
  if (!DispatchWaiting(code)) ::PostQuitMessage(code);
}

}  // namespace tvu::win32
