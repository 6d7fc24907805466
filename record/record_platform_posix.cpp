/*
 * Answers what a record asks of the system through gethostname and localtime_r, reporting failure
 * in the return value.
 */
#include <unistd.h>

#include <array>

#include "record/record_platform.h"

namespace tvu {

std::string HostName() {
  std::array<char, 256> name{};
  // The last byte is held back and stays zero, so the text is terminated even if the name fills
  // the rest.
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

bool LocalTime(std::time_t t, std::tm& out, long& offset_seconds) {
  if (localtime_r(&t, &out) == nullptr) return false;
  offset_seconds = out.tm_gmtoff;
  return true;
}

}  // namespace tvu
