/*
 * Takes the visible window's width, not the buffer's: inclusive edges 0 and 119 give 120.
 */
#include <windows.h>

#include "cli/station/terminal_width.h"

namespace tvu {

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0) {
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return 80;
}

}  // namespace tvu
