/*
 * Asks the terminal driver behind standard output; a reported width of zero counts as unknown.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/station/terminal_width.h"

namespace tvu {

int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace tvu
