#pragma once
// A report's records, held as little as the figures need: a million records take a few tens of
// megabytes, not the records' own size. Texts that repeat (hosts, ports, inputs, results) are
// kept once; of each unit only its start, whether it struggled on its line and its port (eight
// bytes); of each unit serial that succeeded, its text and its first unit. Everything else is
// counted as the records come, in any order: the figures follow the units' start times.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/natural_order.h"
#include "report/report_records.h"
#include "report/tally.h"
#include "report/text_set.h"
#include "report/unit_times.h"

namespace tvu::report {

struct Figures;

// A unit's place on the time line: its start, then the order it was read in (units started in
// the same second keep the order of their files and lines).
struct TimeKey {
  std::int64_t utc = 0;
  std::uint64_t seq = 0;
  bool operator<(const TimeKey& o) const { return utc != o.utc ? utc < o.utc : seq < o.seq; }
};

// Few texts, each with its number.
class TextIds {
 public:
  std::uint32_t Id(std::string_view text);
  const std::string& Text(std::uint32_t id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
  std::vector<std::string> texts_;
};

class RecordSummary {
 public:
  // How many failed units are listed by name (the oldest); all are counted.
  static constexpr std::size_t kFailedUnitsListed = 300;

  // `host_port_names`: once the units come from more than one host, their ports are named
  // "host:port" (COM3 on every bench).
  explicit RecordSummary(bool host_port_names = true) : host_port_names_(host_port_names) {}
  void Add(const UnitRecord& r);
  void AddBadLine(const std::string& file, long line, std::string why);
  std::uint64_t units() const { return unit_time_.size(); }
  long bad_line_count() const { return bad_line_count_; }
  const std::vector<BadLine>& bad_lines() const { return bad_lines_; }
  // The figures (report_figures.h's ComputeFigures).
  Figures ToFigures() const;

 private:
  struct PortCounts {  // one host's port
    std::uint32_t host = 0, port = 0;
    Tally tally;
    std::int64_t last_utc = 0;
    bool in_order = true;  // its units came in the order of their start
    // The station clock's offset from UTC from each unit on where it changed (a station keeps
    // one offset for months).
    std::vector<std::pair<std::uint64_t, int>> offsets;
    int OffsetAt(std::uint64_t seq) const;
  };
  struct InputCounts {
    Tally tally;
    TimeKey first;
  };
  struct Moment {  // a unit named in the figures
    TimeKey key;
    std::uint32_t pair = 0;
    std::string started;
    int offset_minutes = 0;
  };
  struct Failed {
    TimeKey key;
    std::uint32_t pair = 0;
    std::string started, unit_serial, result, message;
    bool operator<(const Failed& o) const { return key < o.key; }
  };
  struct Reflashed {
    std::int64_t successes = 0;
    TimeKey first, last;
    std::uint32_t first_pair = 0, last_pair = 0;
    std::vector<std::uint32_t> pairs;
  };
  void CountReflash(Reflashed& r, const TimeKey& key, std::uint32_t pair) const;
  void MarkBusy(std::int64_t from, std::int64_t to);
  std::int64_t busy_seconds() const;
  std::vector<std::string> PortNames() const;  // each port's name in the figures
  void FillInputs(Figures& f) const;
  void FillFlagged(Figures& f, const std::vector<std::string>& port_names) const;
  void FillUnitLists(Figures& f, const std::vector<std::string>& port_names) const;
  void FillBuckets(Figures& f) const;

  bool host_port_names_;
  TextIds hosts_, ports_, digests_, names_, results_;
  std::unordered_map<std::uint64_t, std::uint32_t> pair_of_;  // host << 32 | port
  std::vector<PortCounts> pairs_;
  std::vector<std::int64_t> result_counts_;
  std::map<std::string, Tally, NaturalOrder> by_day_;
  std::vector<InputCounts> inputs_;                            // by digest
  std::unordered_map<std::uint64_t, TimeKey> input_names_;     // digest << 32 | name: first unit
  std::map<double, std::int64_t> seconds_;                     // each time per unit, with its count
  Tally all_;
  Moment first_, last_, slowest_;
  double slowest_seconds_ = 0;
  // Each unit in the order read: its start and whether it struggled, and its port.
  UnitTimes unit_time_;
  std::deque<std::uint32_t> unit_pair_;
  std::priority_queue<Failed> failed_;  // the oldest, newest on top
  std::int64_t failed_count_ = 0;
  TextSet serials_;  // of units that succeeded, each with its first unit (its order read)
  std::unordered_map<std::uint32_t, Reflashed> reflashed_;
  // The seconds in which at least one unit ran, a bit each, in pages of 4,096 seconds: a year of
  // work is 4 MB.
  std::unordered_map<std::int64_t, std::array<std::uint64_t, 64>> busy_;
  std::vector<BadLine> bad_lines_;
  long bad_line_count_ = 0;
};

}  // namespace tvu::report
