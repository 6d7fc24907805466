#include "cli/station/standard_input_lines.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace tvu {

bool StandardInputLines::ReadAvailable() {
  // A line longer than any serial is not kept whole: what is kept is refused as too long.
  constexpr std::size_t kKeep = 4096;
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (p.revents & POLLNVAL) != 0) return false;
    if (ready == 0) return true;
    char buffer[1024];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    if (partial_.size() < kKeep || std::string(buffer, static_cast<std::size_t>(n)).find('\n') != std::string::npos) {
      partial_.append(buffer, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace tvu
