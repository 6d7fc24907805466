#pragma once
// What a record needs of the operating system.
#include <ctime>
#include <string>

namespace tvu {

// This machine's name (empty when the system does not say).
std::string HostName();
// The local broken-down time of `t` and its offset from UTC in seconds east.
bool LocalTime(std::time_t t, std::tm& out, long& offset_seconds);

}  // namespace tvu
