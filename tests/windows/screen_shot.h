#pragma once
// A picture of a window as the screen shows it (frame, child windows and any box over it),
// written as a 24-bit BMP file.
#include "serial/comm_driver.h"

#include <windows.h>

#include <string>

namespace tvu::win32::test {

// Writes the screen area of `hwnd` (grown by `margin` pixels) to `path`; false on failure.
bool SaveWindowPicture(HWND hwnd, const std::string& path, int margin = 0);

}  // namespace tvu::win32::test
