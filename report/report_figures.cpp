#include "report/report_figures.h"

#include <algorithm>
#include <cstdio>

#include "report/cable_check.h"

namespace tvu::report {
namespace {

void Count(Tally& t, const UnitRecord& r) {
  ++t.units;
  if (r.succeeded()) ++t.successes;
  if (r.verified) ++t.verified;
  t.resends += r.resends;
}

// A span of minutes is shown in five-minute steps, a day's in hours, longer ones in days.
// Records months apart get wider buckets, so that a chart keeps to a few hundred bars.
int BucketMinutes(std::int64_t span_seconds) {
  if (span_seconds <= 3 * 3600) return 5;
  if (span_seconds <= 3 * 86400) return 60;
  std::int64_t minutes = 24 * 60;
  while (span_seconds / (minutes * 60) > 400) minutes *= 2;
  return static_cast<int>(minutes);
}

std::string BucketLabel(std::int64_t utc, int offset_minutes, int bucket_minutes) {
  // Shown on the clock of the first station: civil date from days since 1970.
  const std::int64_t local = utc + offset_minutes * 60;
  std::int64_t z = (local >= 0 ? local : local - 86399) / 86400;
  const int secs = static_cast<int>(local - z * 86400);
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  char text[64];
  if (bucket_minutes >= 24 * 60) {
    std::snprintf(text, sizeof text, "%02u-%02u", m, d);
  } else {
    std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", m, d, secs / 3600, secs / 60 % 60);
  }
  return text;
}

}  // namespace

Figures ComputeFigures(const RecordSet& records) {
  Figures f;
  f.bad_line_count = records.bad_line_count;
  f.bad_lines = records.bad_lines;
  std::map<std::string, CableWatch> watches;
  std::map<std::string, std::size_t> input_index;
  std::vector<double> seconds;
  for (const UnitRecord& r : records.units) {
    Count(f.all, r);
    ++f.results[r.result];
    if (!r.succeeded()) ++f.failures[r.result];
    Count(f.by_port[r.port], r);
    Count(f.by_day[r.day()], r);
    auto [it, added] = input_index.emplace(r.input_sha256, f.by_input.size());
    if (added) f.by_input.push_back(InputTally{r.input_sha256, {}, {}});
    InputTally& input = f.by_input[it->second];
    Count(input.tally, r);
    const std::string name = BaseName(r.input);
    if (!name.empty() && std::find(input.names.begin(), input.names.end(), name) == input.names.end()) {
      input.names.push_back(name);
    }
    watches[r.port].Add(UnitStruggled(r.result, r.resends, r.blocks));
    seconds.push_back(r.seconds);
    if (r.seconds > f.slowest_seconds || f.slowest_unit.empty()) {
      f.slowest_seconds = r.seconds;
      f.slowest_unit = r.port + ", started " + r.started;
    }
  }
  std::stable_sort(f.by_input.begin(), f.by_input.end(),
                   [](const InputTally& a, const InputTally& b) { return a.tally.units > b.tally.units; });
  for (const auto& [port, watch] : watches) {
    if (watch.flagged()) {
      f.flagged.push_back({port, CableWarning(port),
                           std::to_string(kStrugglingUnitsInARow) + " units in a row timed out or needed many resends"});
    }
  }
  if (!seconds.empty()) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    f.median_seconds = n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  }
  if (!records.units.empty()) {
    const UnitRecord& first = records.units.front();
    const UnitRecord& last = records.units.back();
    f.first_started = first.started;
    f.last_started = last.started;
    f.bucket_minutes = BucketMinutes(last.started_utc - first.started_utc);
    const std::int64_t width = f.bucket_minutes * 60;
    // Buckets start on the first station's clock at whole steps (09:05, 10:00, midnight).
    const std::int64_t shift = first.offset_minutes * 60;
    auto bucket_of = [&](std::int64_t utc) {
      const std::int64_t local = utc + shift;
      return (local >= 0 ? local / width : (local - width + 1) / width);
    };
    const std::int64_t b0 = bucket_of(first.started_utc), b1 = bucket_of(last.started_utc);
    for (std::int64_t b = b0; b <= b1; ++b) {
      HourBucket h;
      h.start_utc = b * width - shift;
      h.label = BucketLabel(h.start_utc, first.offset_minutes, f.bucket_minutes);
      f.per_hour.push_back(h);
    }
    for (const UnitRecord& r : records.units) ++f.per_hour[static_cast<std::size_t>(bucket_of(r.started_utc) - b0)].units;
    for (HourBucket& h : f.per_hour) h.per_hour = h.units * 60.0 / f.bucket_minutes;
  }
  return f;
}

}  // namespace tvu::report
