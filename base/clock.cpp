/*
 * Reads the system's clocks for SystemClock and formats ManualClock's settable time as fixed
 * HH:MM:SS text.
 */
#include "base/clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tvu {

double SystemClock::TimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double frac =
      static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) / 1e6;
  // The local time structure holds whole seconds, so the fraction is added separately: half a
  // second past 06:00:00 gives 21600.5 / 86400.
  return (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac) / 86400.0;
}

double SystemClock::SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string SystemClock::TimeText() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, "%X", &local);
  return std::string(buf, n);
}

std::string ManualClock::TimeText() {
  // The small slack keeps rounding from losing a second. A time of 1.25 days gives 108000 seconds,
  // which wraps to 21600, "06:00:00".
  double secs = std::floor(t_ * 86400.0 + 1e-6);
  const long s = static_cast<long>(secs) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

}  // namespace tvu
