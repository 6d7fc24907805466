#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <cstdlib>

#include "station/descriptor_budget.h"

namespace tvu {
namespace {

// Far above what any station needs: no count is taken.
constexpr rlim_t kPlenty = 1 << 16;

// The open descriptors as the system lists them (the listing's own one not counted); -1 where
// there is no such list or it cannot be opened (no descriptor left for it).
int ListedDescriptors() {
  for (const char* folder : {"/proc/self/fd", "/dev/fd"}) {
    DIR* d = opendir(folder);
    if (d == nullptr) continue;
    const int own = dirfd(d);
    int open = 0;
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      if (std::atoi(e->d_name) != own) ++open;
    }
    closedir(d);
    return open;
  }
  return -1;
}

// Asks of each number up to the limit whether it is open: a call per possible descriptor.
int ProbedDescriptors(rlim_t limit) {
  int open = 0;
  for (rlim_t fd = 0; fd < limit; ++fd) {
    if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
  }
  return open;
}

}  // namespace

std::string DescriptorShortage(int needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kPlenty) return {};
  int open = ListedDescriptors();
  if (open < 0) open = ProbedDescriptors(limit.rlim_cur);
  const long long free = static_cast<long long>(limit.rlim_cur) - open;
  if (free >= needed) return {};
  return "the station needs about " + std::to_string(needed) + " more open files and the limit leaves " +
         std::to_string(free) + " (ulimit -n is " + std::to_string(limit.rlim_cur) +
         "): give fewer ports or raise the limit";
}

}  // namespace tvu
