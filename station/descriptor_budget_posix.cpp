#include <fcntl.h>
#include <sys/resource.h>

#include "station/descriptor_budget.h"

namespace tvu {
namespace {

// Far above what any station needs: no count is taken.
constexpr rlim_t kPlenty = 1 << 16;

}  // namespace

std::string DescriptorShortage(int needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kPlenty) return {};
  int open = 0;
  for (rlim_t fd = 0; fd < limit.rlim_cur; ++fd) {
    if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  }
  const long long free = static_cast<long long>(limit.rlim_cur) - open;
  if (free >= needed) return {};
  return "the station needs about " + std::to_string(needed) + " more open files and the limit leaves " +
         std::to_string(free) + " (ulimit -n is " + std::to_string(limit.rlim_cur) +
         "): give fewer ports or raise the limit";
}

}  // namespace tvu
