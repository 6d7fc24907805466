#include "report/report_figures.h"

#include <algorithm>
#include <cstdio>

#include "report/cable_check.h"

namespace tvu::report {
namespace {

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
  RecordSummary summary(false);
  for (const UnitRecord& r : records.units) summary.Add(r);
  Figures f = ComputeFigures(summary);
  f.bad_line_count = records.bad_line_count;
  f.bad_lines = records.bad_lines;
  return f;
}

Figures ComputeFigures(const RecordSummary& s) {
  Figures f;
  f.bad_line_count = s.bad_line_count_;
  f.bad_lines = s.bad_lines_;
  if (s.unit_time_.empty()) return f;
  f.all = s.all_;
  for (std::uint32_t id = 0; id < s.results_.size(); ++id) {
    f.results[s.results_.Text(id)] = s.result_counts_[id];
    if (s.results_.Text(id) != "success") f.failures[s.results_.Text(id)] = s.result_counts_[id];
  }
  f.by_day = s.by_day_;

  // Ports of several hosts could share a name (COM3 on every bench): they are told apart then.
  const bool host_names = s.host_port_names_ && s.hosts_.size() > 1;
  std::vector<std::string> port_names;
  for (const auto& p : s.pairs_) {
    port_names.push_back(host_names ? s.hosts_.Text(p.host) + ":" + s.ports_.Text(p.port) : s.ports_.Text(p.port));
    Tally& t = f.by_port[port_names.back()];
    t.units += p.tally.units;
    t.successes += p.tally.successes;
    t.verified += p.tally.verified;
    t.resends += p.tally.resends;
  }

  // The inputs in the order of their first unit, then most units first; each one's file names in
  // the order they were first used.
  std::vector<std::uint32_t> inputs(s.inputs_.size());
  for (std::uint32_t i = 0; i < inputs.size(); ++i) inputs[i] = i;
  std::sort(inputs.begin(), inputs.end(),
            [&](std::uint32_t a, std::uint32_t b) { return s.inputs_[a].first < s.inputs_[b].first; });
  std::stable_sort(inputs.begin(), inputs.end(), [&](std::uint32_t a, std::uint32_t b) {
    return s.inputs_[a].tally.units > s.inputs_[b].tally.units;
  });
  std::vector<std::vector<std::pair<TimeKey, std::uint32_t>>> names(s.inputs_.size());
  for (const auto& [digest_name, first] : s.input_names_) {
    names[digest_name >> 32].push_back({first, static_cast<std::uint32_t>(digest_name & 0xFFFFFFFFu)});
  }
  for (const std::uint32_t i : inputs) {
    InputTally in{s.digests_.Text(i), {}, s.inputs_[i].tally};
    std::sort(names[i].begin(), names[i].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [first, name] : names[i]) in.names.push_back(s.names_.Text(name));
    f.by_input.push_back(std::move(in));
  }

  // The cable rule watches each port's units in the order they started. Most ports' units come
  // in that order; the others' are put in order first.
  std::map<std::string, std::vector<std::uint32_t>> pairs_of_port;
  for (std::uint32_t p = 0; p < s.pairs_.size(); ++p) pairs_of_port[port_names[p]].push_back(p);
  std::vector<CableWatch> watches(pairs_of_port.size());
  std::vector<std::vector<std::uint64_t>> out_of_order(pairs_of_port.size());
  std::vector<std::uint32_t> watch_of(s.pairs_.size());
  std::vector<bool> in_order(pairs_of_port.size());
  {
    std::uint32_t w = 0;
    for (const auto& [name, pairs] : pairs_of_port) {
      for (const std::uint32_t p : pairs) watch_of[p] = w;
      in_order[w] = pairs.size() == 1 && s.pairs_[pairs[0]].in_order;
      ++w;
    }
  }
  for (std::uint64_t u = 0; u < s.unit_time_.size(); ++u) {
    const std::uint32_t w = watch_of[s.unit_pair_[u]];
    if (in_order[w]) {
      watches[w].Add((s.unit_time_[u] & 1) != 0);
    } else {
      out_of_order[w].push_back(u);
    }
  }
  {
    std::uint32_t w = 0;
    for (const auto& [name, pairs] : pairs_of_port) {
      std::vector<std::uint64_t>& units = out_of_order[w];
      std::stable_sort(units.begin(), units.end(),
                       [&](std::uint64_t a, std::uint64_t b) { return (s.unit_time_[a] >> 1) < (s.unit_time_[b] >> 1); });
      for (const std::uint64_t u : units) watches[w].Add((s.unit_time_[u] & 1) != 0);
      if (watches[w].flagged()) {
        f.flagged.push_back({name, CableWarning(name),
                             std::to_string(kStrugglingUnitsInARow) + " units in a row timed out or needed many resends"});
      }
      ++w;
    }
  }

  // The median of the times per unit.
  const std::int64_t n = f.all.units;
  auto nth = [&](std::int64_t i) {
    for (const auto& [seconds, count] : s.seconds_) {
      if (i < count) return seconds;
      i -= count;
    }
    return 0.0;
  };
  f.median_seconds = n % 2 == 1 ? nth(n / 2) : (nth(n / 2 - 1) + nth(n / 2)) / 2;
  f.slowest_seconds = s.slowest_seconds_;
  f.slowest_unit = port_names[s.slowest_.pair] + ", started " + s.slowest_.started;

  auto failed = s.failed_;
  f.failed_units.resize(failed.size());
  for (std::size_t i = failed.size(); i-- > 0; failed.pop()) {
    const auto& u = failed.top();
    f.failed_units[i] = {port_names[u.pair], u.started, u.unit_serial, u.result, u.message};
  }
  f.failed_unit_count = s.failed_count_;

  std::vector<std::uint32_t> serials;
  for (const auto& [serial, r] : s.reflashed_) serials.push_back(serial);
  std::sort(serials.begin(), serials.end(), [&](std::uint32_t a, std::uint32_t b) {
    return NaturalLess(std::string(s.serials_.Text(a)), std::string(s.serials_.Text(b)));
  });
  for (const std::uint32_t serial : serials) {
    const auto& r = s.reflashed_.at(serial);
    ReflashedUnit u;
    u.unit_serial = s.serials_.Text(serial);
    u.successes = r.successes;
    u.first_started = StationTime(r.first.utc, s.pairs_[r.first_pair].OffsetAt(r.first.seq));
    u.last_started = StationTime(r.last.utc, s.pairs_[r.last_pair].OffsetAt(r.last.seq));
    for (const std::uint32_t p : r.pairs) u.ports.push_back(port_names[p]);
    std::sort(u.ports.begin(), u.ports.end(), NaturalLess);
    u.ports.erase(std::unique(u.ports.begin(), u.ports.end()), u.ports.end());
    f.reflashed.push_back(std::move(u));
  }

  f.working_seconds = s.busy_seconds();
  f.first_started = s.first_.started;
  f.last_started = s.last_.started;
  const std::int64_t first_utc = s.first_.key.utc, last_utc = s.last_.key.utc;
  const int first_offset = s.first_.offset_minutes;
  f.bucket_minutes = BucketMinutes(last_utc - first_utc);
  const std::int64_t width = f.bucket_minutes * 60;
  // Buckets start on the first station's clock at whole steps (09:05, 10:00, midnight).
  const std::int64_t shift = first_offset * 60;
  auto bucket_of = [&](std::int64_t utc) {
    const std::int64_t local = utc + shift;
    return (local >= 0 ? local / width : (local - width + 1) / width);
  };
  const std::int64_t b0 = bucket_of(first_utc), b1 = bucket_of(last_utc);
  for (std::int64_t b = b0; b <= b1; ++b) {
    HourBucket h;
    h.start_utc = b * width - shift;
    h.label = BucketLabel(h.start_utc, first_offset, f.bucket_minutes);
    f.per_hour.push_back(h);
  }
  for (const std::int64_t t : s.unit_time_) ++f.per_hour[static_cast<std::size_t>(bucket_of(t >> 1) - b0)].units;
  for (HourBucket& h : f.per_hour) h.per_hour = h.units * 60.0 / f.bucket_minutes;
  return f;
}

}  // namespace tvu::report
