/*
 * Picks a bucket width from the span, then numbers and labels buckets on the local clock, adding
 * the offset before dividing or formatting.
 */
#include "report_db/hour_buckets.h"

#include <cstdio>

#include "report/report_records.h"

namespace tvu::report {

int BucketMinutesOfSpan(std::int64_t span_seconds) {
  if (span_seconds <= 3 * 3600) return 5;
  if (span_seconds <= 3 * 86400) return 60;
  // A chart keeps to a few hundred bars.
  std::int64_t minutes = 24 * 60;
  while (span_seconds / (minutes * 60) > 400) minutes *= 2;
  // A span of 500 days gives 500 bars at 1440 minutes, so the width doubles once to 2880 and
  // leaves 250.
  return static_cast<int>(minutes);
}

std::string BucketStartLabel(std::int64_t start_utc, int offset_minutes, int bucket_minutes) {
  const CivilTime t = CivilTimeOf(start_utc + std::int64_t{offset_minutes} * 60);
  char text[32];
  if (bucket_minutes >= 24 * 60) {
    std::snprintf(text, sizeof text, "%02u-%02u", t.month, t.day);
  } else {
    std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", t.month, t.day, t.hour, t.minute);
  }
  return text;
}

std::int64_t BucketOf(std::int64_t utc, int offset_minutes, int bucket_minutes) {
  const std::int64_t local = utc + std::int64_t{offset_minutes} * 60;
  const std::int64_t width = std::int64_t{bucket_minutes} * 60;
  // Division truncates toward zero, so negative times are shifted to round down: local -1 with
  // width 300 gives -300 / 300 = -1, not 0.
  return local >= 0 ? local / width : (local - width + 1) / width;
}

}  // namespace tvu::report
