#pragma once
// The units-per-hour chart's buckets, as the report over files makes them: five minutes for a span
// of up to three hours, hours for up to three days, else days (wider still for long spans), their
// starts at whole steps of the first station's clock.
#include <cstdint>
#include <string>

namespace tvu::report {

int BucketMinutesOfSpan(std::int64_t span_seconds);

// "12-22 09:00" on a clock `offset_minutes` from UTC; "12-22" for buckets of a day or more.
std::string BucketStartLabel(std::int64_t start_utc, int offset_minutes, int bucket_minutes);

// The bucket an instant falls in, counted from 1970 on that clock.
std::int64_t BucketOf(std::int64_t utc, int offset_minutes, int bucket_minutes);

}  // namespace tvu::report
