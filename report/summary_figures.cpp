// The figures of a record summary, once all records are in: the pieces that need every unit
// (the ports' names, the order of the inputs, the cable rule, the median, the buckets of time).
#include <algorithm>
#include <cstdio>

#include "report/cable_check.h"
#include "report/record_summary.h"
#include "report/report_figures.h"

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

// "12-22 09:00" on the clock of the first station ("12-22" for buckets of days).
std::string BucketLabel(std::int64_t utc, int offset_minutes, int bucket_minutes) {
  const CivilTime t = CivilTimeOf(utc + offset_minutes * 60);
  char text[64];
  if (bucket_minutes >= 24 * 60) {
    std::snprintf(text, sizeof text, "%02u-%02u", t.month, t.day);
  } else {
    std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", t.month, t.day, t.hour, t.minute);
  }
  return text;
}

void AddTally(Tally& into, const Tally& t) {
  into.units += t.units;
  into.successes += t.successes;
  into.verified += t.verified;
  into.resends += t.resends;
}

}  // namespace

std::vector<std::string> RecordSummary::PortNames() const {
  // Ports of several hosts could share a name (COM3 on every bench): they are told apart then.
  const bool host_names = host_port_names_ && hosts_.size() > 1;
  std::vector<std::string> names;
  for (const PortCounts& p : pairs_) {
    names.push_back(host_names ? hosts_.Text(p.host) + ":" + ports_.Text(p.port) : ports_.Text(p.port));
  }
  return names;
}

// The inputs in the order of their first unit, then most units first; each one's file names in
// the order they were first used.
void RecordSummary::FillInputs(Figures& f) const {
  std::vector<std::uint32_t> inputs(inputs_.size());
  for (std::uint32_t i = 0; i < inputs.size(); ++i) inputs[i] = i;
  std::sort(inputs.begin(), inputs.end(), [&](std::uint32_t a, std::uint32_t b) { return inputs_[a].first < inputs_[b].first; });
  std::stable_sort(inputs.begin(), inputs.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return inputs_[a].tally.units > inputs_[b].tally.units; });
  std::vector<std::vector<std::pair<TimeKey, std::uint32_t>>> names(inputs_.size());
  for (const auto& [digest_name, first] : input_names_) {
    names[digest_name >> 32].push_back({first, static_cast<std::uint32_t>(digest_name & 0xFFFFFFFFu)});
  }
  for (const std::uint32_t i : inputs) {
    InputTally in{digests_.Text(i), {}, inputs_[i].tally};
    std::sort(names[i].begin(), names[i].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [first, name] : names[i]) in.names.push_back(names_.Text(name));
    f.by_input.push_back(std::move(in));
  }
}

// The cable rule watches each port's units in the order they started. Most ports' units come in
// that order; the others' are put in order first.
void RecordSummary::FillFlagged(Figures& f, const std::vector<std::string>& port_names) const {
  std::map<std::string, std::vector<std::uint32_t>> pairs_of_port;  // the names' order, as flagged
  for (std::uint32_t p = 0; p < pairs_.size(); ++p) pairs_of_port[port_names[p]].push_back(p);
  std::vector<CableWatch> watches(pairs_of_port.size());
  std::vector<std::vector<std::uint64_t>> out_of_order(pairs_of_port.size());
  std::vector<std::uint32_t> watch_of(pairs_.size());
  std::vector<bool> in_order(pairs_of_port.size());
  std::uint32_t w = 0;
  for (const auto& [name, pairs] : pairs_of_port) {
    for (const std::uint32_t p : pairs) watch_of[p] = w;
    in_order[w] = pairs.size() == 1 && pairs_[pairs[0]].in_order;
    ++w;
  }
  for (std::uint64_t u = 0; u < unit_time_.size(); ++u) {
    const std::uint32_t at = watch_of[unit_pair_[u]];
    if (in_order[at]) {
      watches[at].Add(unit_time_.flag(u));
    } else {
      out_of_order[at].push_back(u);
    }
  }
  w = 0;
  for (const auto& [name, pairs] : pairs_of_port) {
    std::vector<std::uint64_t>& units = out_of_order[w];
    std::stable_sort(units.begin(), units.end(),
                     [&](std::uint64_t a, std::uint64_t b) { return unit_time_.utc(a) < unit_time_.utc(b); });
    for (const std::uint64_t u : units) watches[w].Add(unit_time_.flag(u));
    if (watches[w].flagged()) {
      f.flagged.push_back({name, CableWarning(name),
                           std::to_string(kStrugglingUnitsInARow) + " units in a row timed out or needed many resends"});
    }
    ++w;
  }
}

void RecordSummary::FillUnitLists(Figures& f, const std::vector<std::string>& port_names) const {
  auto failed = failed_;
  f.failed_units.resize(failed.size());
  for (std::size_t i = failed.size(); i-- > 0; failed.pop()) {
    const Failed& u = failed.top();
    f.failed_units[i] = {port_names[u.pair], u.started, u.unit_serial, u.result, u.message};
  }
  f.failed_unit_count = failed_count_;

  std::vector<std::pair<std::string, std::uint32_t>> serials;
  for (const auto& [serial, r] : reflashed_) serials.push_back({std::string(serials_.Text(serial)), serial});
  std::sort(serials.begin(), serials.end(), [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
  for (const auto& [text, serial] : serials) {
    const Reflashed& r = reflashed_.at(serial);
    ReflashedUnit u;
    u.unit_serial = text;
    u.successes = r.successes;
    u.first_started = StationTime(r.first.utc, pairs_[r.first_pair].OffsetAt(r.first.seq));
    u.last_started = StationTime(r.last.utc, pairs_[r.last_pair].OffsetAt(r.last.seq));
    for (const std::uint32_t p : r.pairs) u.ports.push_back(port_names[p]);
    std::sort(u.ports.begin(), u.ports.end(), NaturalLess);
    u.ports.erase(std::unique(u.ports.begin(), u.ports.end()), u.ports.end());
    f.reflashed.push_back(std::move(u));
  }
}

// Units per bucket of time, the buckets on the first station's clock at whole steps (09:05,
// 10:00, midnight).
void RecordSummary::FillBuckets(Figures& f) const {
  const std::int64_t first_utc = first_.key.utc, last_utc = last_.key.utc;
  f.bucket_minutes = BucketMinutes(last_utc - first_utc);
  const std::int64_t width = f.bucket_minutes * 60;
  const std::int64_t shift = first_.offset_minutes * 60;
  auto bucket_of = [&](std::int64_t utc) {
    const std::int64_t local = utc + shift;
    return (local >= 0 ? local / width : (local - width + 1) / width);
  };
  const std::int64_t b0 = bucket_of(first_utc), b1 = bucket_of(last_utc);
  for (std::int64_t b = b0; b <= b1; ++b) {
    HourBucket h;
    h.start_utc = b * width - shift;
    h.label = BucketLabel(h.start_utc, first_.offset_minutes, f.bucket_minutes);
    f.per_hour.push_back(h);
  }
  for (std::uint64_t u = 0; u < unit_time_.size(); ++u) {
    ++f.per_hour[static_cast<std::size_t>(bucket_of(unit_time_.utc(u)) - b0)].units;
  }
  for (HourBucket& h : f.per_hour) h.per_hour = h.units * 60.0 / f.bucket_minutes;
}

Figures RecordSummary::ToFigures() const {
  Figures f;
  f.bad_line_count = bad_line_count_;
  f.bad_lines = bad_lines_;
  if (unit_time_.empty()) return f;
  f.all = all_;
  for (std::uint32_t id = 0; id < results_.size(); ++id) {
    f.results[results_.Text(id)] = result_counts_[id];
    if (results_.Text(id) != "success") f.failures[results_.Text(id)] = result_counts_[id];
  }
  f.by_day = by_day_;
  const std::vector<std::string> port_names = PortNames();
  for (std::size_t p = 0; p < pairs_.size(); ++p) AddTally(f.by_port[port_names[p]], pairs_[p].tally);
  FillInputs(f);
  FillFlagged(f, port_names);
  // The median of the times per unit, from their counts.
  auto nth = [&](std::int64_t i) {
    for (const auto& [seconds, count] : seconds_) {
      if (i < count) return seconds;
      i -= count;
    }
    return 0.0;
  };
  const std::int64_t n = f.all.units;
  f.median_seconds = n % 2 == 1 ? nth(n / 2) : (nth(n / 2 - 1) + nth(n / 2)) / 2;
  f.slowest_seconds = slowest_seconds_;
  f.slowest_unit = port_names[slowest_.pair] + ", started " + slowest_.started;
  FillUnitLists(f, port_names);
  f.working_seconds = busy_seconds();
  f.first_started = first_.started;
  f.last_started = last_.started;
  FillBuckets(f);
  return f;
}

}  // namespace tvu::report
