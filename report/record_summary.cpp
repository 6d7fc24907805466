/*
 * Folds unit records one by one into the figures of a report. Add gives each unit a key of start
 * time and reading number, replaces host, port and digest texts by small ids, and updates the
 * tallies, the first, last and slowest units, the failed list and the reflashed serials. Records
 * may arrive in any order of time, so the keys decide what came first. Busy time is kept as a
 * bitmap of seconds.
 */
#include "report/record_summary.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "report/cable_check.h"

namespace tvu::report {
namespace {

// Limits the lines that are listed; bad_line_count_ goes on counting beyond it.
constexpr std::size_t kBadLinesKept = 20;
// A unit's run takes minutes; what a record says beyond this counts as this much working time.
constexpr std::int64_t kLongestRunMarked = 6 * 3600;

void Count(Tally& t, const UnitRecord& r) {
  ++t.units;
  if (r.succeeded()) ++t.successes;
  if (r.verified) ++t.verified;
  t.resends += r.resends;
}

// The first id fills the upper 32 bits, so (1, 2) and (2, 1) give different keys.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint64_t>(a) << 32 | b; }

}  // namespace

std::uint32_t TextIds::Id(std::string_view text) {
  const auto it = ids_.find(text);
  if (it != ids_.end()) return it->second;
  // Ids run from 0 without gaps in order of first sight, which lets Add use them as vector
  // indexes.
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.emplace_back(text);
  ids_.emplace(texts_.back(), id);
  return id;
}

int RecordSummary::PortCounts::OffsetAt(std::uint64_t seq) const {
  // Finds the last change at or before seq. With changes (0, 60) and (7, 120), unit 6 gives 60 and
  // unit 7 gives 120.
  const auto after = std::upper_bound(offsets.begin(), offsets.end(), seq,
                                      [](std::uint64_t s, const auto& change) { return s < change.first; });
  return after == offsets.begin() ? 0 : std::prev(after)->second;
}

// Sets one bit per second from `from` up to but not including `to`, in pages of 4096 seconds. Runs
// that overlap set the same bits, so a shared second counts once.
void RecordSummary::MarkBusy(std::int64_t from, std::int64_t to) {
  while (from < to) {
    // Rounds down for negative times too: -1 falls on page -1 at bit 4095, where plain division
    // would give page 0.
    const std::int64_t page = from >= 0 ? from / 4096 : (from - 4095) / 4096;
    const std::int64_t in_page = from - page * 4096;
    const std::int64_t end = std::min<std::int64_t>(to - page * 4096, 4096);
    auto [at, added] = busy_.try_emplace(page);
    if (added) at->second.fill(0);
    for (std::int64_t bit = in_page; bit < end;) {
      const std::int64_t word = bit / 64, first = bit % 64, last = std::min<std::int64_t>(end - word * 64, 64);
      // A full word is handled apart, because shifting a 64-bit value by 64 is undefined. Bits 10
      // to 12 give 7 << 10.
      const std::uint64_t ones = last - first == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (last - first)) - 1) << first;
      at->second[static_cast<std::size_t>(word)] |= ones;
      bit = word * 64 + last;
    }
    from = page * 4096 + end;
  }
}

std::int64_t RecordSummary::busy_seconds() const {
  std::int64_t n = 0;
  for (const auto& [page, words] : busy_) {
    for (const std::uint64_t w : words) n += std::popcount(w);
  }
  return n;
}

void RecordSummary::AddBadLine(const std::string& file, long line, std::string why) {
  ++bad_line_count_;
  if (bad_lines_.size() < kBadLinesKept) bad_lines_.push_back({file, line, std::move(why)});
}

void RecordSummary::CountReflash(Reflashed& r, const TimeKey& key, std::uint32_t pair) const {
  // With no success counted yet, first and last hold no real key, so the count is tested before
  // they are compared.
  if (r.successes == 0 || key < r.first) {
    r.first = key;
    r.first_pair = pair;
  }
  if (r.successes == 0 || r.last < key) {
    r.last = key;
    r.last_pair = pair;
  }
  ++r.successes;
  if (std::find(r.pairs.begin(), r.pairs.end(), pair) == r.pairs.end()) r.pairs.push_back(pair);
}

void RecordSummary::Add(const UnitRecord& r) {
  // The number of units so far breaks ties between equal start times, and later serves as index
  // into unit_time_ and unit_pair_.
  const TimeKey key{r.started_utc, unit_time_.size()};
  const std::uint32_t host = hosts_.Id(r.host), port = ports_.Id(r.port);
  const auto [at, added] = pair_of_.emplace(PairKey(host, port), static_cast<std::uint32_t>(pairs_.size()));
  if (added) pairs_.push_back({host, port, {}, r.started_utc, true, {}});
  const std::uint32_t pair = at->second;
  PortCounts& p = pairs_[pair];
  Count(p.tally, r);
  if (r.started_utc < p.last_utc) p.in_order = false;
  if (p.offsets.empty() || p.offsets.back().second != r.offset_minutes) p.offsets.push_back({key.seq, r.offset_minutes});
  p.last_utc = std::max(p.last_utc, r.started_utc);

  Count(all_, r);
  const std::uint32_t result = results_.Id(r.result);
  if (result >= result_counts_.size()) result_counts_.resize(result + 1, 0);
  ++result_counts_[result];
  Count(by_day_[r.day()], r);

  const std::uint32_t digest = digests_.Id(r.input_sha256);
  // A new digest's id is exactly inputs_.size(), so one push_back makes room for it.
  if (digest >= inputs_.size()) inputs_.push_back({{}, key});
  if (key < inputs_[digest].first) inputs_[digest].first = key;
  Count(inputs_[digest].tally, r);
  const std::string name = BaseName(r.input);
  if (!name.empty()) {
    const auto [named, new_name] = input_names_.emplace(PairKey(digest, names_.Id(name)), key);
    if (!new_name && key < named->second) named->second = key;
  }

  ++seconds_[r.seconds];
  if (unit_time_.empty() || r.seconds > slowest_seconds_) {
    slowest_seconds_ = r.seconds;
    slowest_ = {key, pair, r.started, r.offset_minutes};
  } else if (r.seconds == slowest_seconds_ && key < slowest_.key) {
    slowest_ = {key, pair, r.started, r.offset_minutes};
  }
  if (unit_time_.empty() || key < first_.key) first_ = {key, pair, r.started, r.offset_minutes};
  if (unit_time_.empty() || last_.key < key) last_ = {key, pair, r.started, r.offset_minutes};

  if (!r.succeeded()) {
    ++failed_count_;
    // A full list takes a unit only if its key comes before the top one's, and then pops one to
    // keep its size.
    if (failed_.size() < kFailedUnitsListed || key < failed_.top().key) {
      failed_.push({key, pair, r.started, r.unit_serial, r.result, r.message});
      if (failed_.size() > kFailedUnitsListed) failed_.pop();
    }
  } else if (!r.unit_serial.empty()) {
    bool new_serial = false;
    const std::uint32_t serial = serials_.Insert(r.unit_serial, new_serial);
    if (new_serial) {
      serials_.SetValue(serial, static_cast<std::uint32_t>(key.seq));  // its first unit
    } else {
      // A serial's first success leaves just its unit number. The second one creates the entry and
      // counts that first unit from the stored time and pair, then itself, so the entry starts
      // with two successes.
      auto [again, first_time] = reflashed_.try_emplace(serial);
      if (first_time) {
        const std::uint32_t first = serials_.Value(serial);
        CountReflash(again->second, {unit_time_.utc(first), first}, unit_pair_[first]);
      }
      CountReflash(again->second, key, pair);
    }
  }

  // The time is rounded to whole seconds, so a run of 0.4 s marks nothing.
  MarkBusy(r.started_utc, r.started_utc + std::min<std::int64_t>(std::llround(r.seconds), kLongestRunMarked));
  // Both lists grow last and together: the code above relies on unit_time_ not yet holding this
  // unit.
  unit_time_.Add(r.started_utc, UnitStruggled(r.result, r.resends, r.blocks));
  unit_pair_.push_back(pair);
}

}  // namespace tvu::report
