#pragma once
// The window's message loop: window messages and the serial port's notifications, all on the one
// thread. Between messages it waits on the open ports' drivers (serial/notification_source.h)
// as well, so that bytes from the unit are taken in as soon as they arrive, not only at a tick.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>

namespace tvu::win32 {

// Runs until WM_QUIT (the program's exit code, which is posted again for an outer loop when this
// loop is a nested one) or until `done` returns true (-1 then).
int RunMessageLoop(const std::function<bool()>& done = {}, bool nested = false);

// Dispatches the waiting window messages and the drivers' notifications without waiting: the
// first step of every tick ("let the window process its messages"). A WM_QUIT found here is
// left for the loop.
void ProcessPendingMessages();

// The keys of a top-level window (its accelerator table), translated before anything else
// sees them; nullptr removes them.
void SetAccelerators(HWND root, HACCEL table);

}  // namespace tvu::win32
