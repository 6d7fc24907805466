#include <windows.h>

#include <array>

#include "record/record_platform.h"

namespace tvu {

std::string HostName() {
  std::array<char, MAX_COMPUTERNAME_LENGTH + 1> name{};
  DWORD size = static_cast<DWORD>(name.size());
  if (!GetComputerNameA(name.data(), &size)) return {};
  return std::string(name.data(), size);
}

bool LocalTime(std::time_t t, std::tm& out, long& offset_seconds) {
  std::tm utc{};
  if (localtime_s(&out, &t) != 0 || gmtime_s(&utc, &t) != 0) return false;
  // The offset is the local time read back as if it were UTC, less the time itself.
  utc.tm_isdst = out.tm_isdst;
  offset_seconds = static_cast<long>(std::difftime(std::mktime(&out), std::mktime(&utc)));
  return true;
}

}  // namespace tvu
