#include "base/elapsed_time.h"

#include <cmath>
#include <cstdio>

namespace tvu {

std::optional<long> ElapsedSeconds(double start, double now) {
  if (!(now > start)) return std::nullopt;
  // A hair of slack, so that a whole number of seconds held in fractions of a day is not cut to
  // the second below.
  return static_cast<long>(std::floor((now - start) * 86400.0 + 1e-6));
}

std::string ElapsedMinutesText(double start, double now) {
  const std::optional<long> secs = ElapsedSeconds(start, now);
  if (!secs) return "unavailable";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", *secs / 60, *secs % 60);
  return buf;
}

std::string ElapsedSecondsText(double start, double now) {
  const std::optional<long> secs = ElapsedSeconds(start, now);
  return secs ? std::to_string(*secs) : "unavailable";
}

}  // namespace tvu
