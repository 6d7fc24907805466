#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forward/forward_target.h"
#include "forward/records_table.h"
#include "report/cable_check.h"
#include "report/record_summary.h"
#include "report_db/database_figures.h"
#include "report_db/hour_buckets.h"
#include "report_db/kept_rows.h"
#include "report_db/pq_database.h"

namespace tvu::report {
namespace {

// As many failed units as the report over files lists, and of the rows that are no record.
constexpr std::size_t kFailedUnitsListed = RecordSummary::kFailedUnitsListed;
constexpr int kBadRowsKept = 20;
constexpr int kSchemaVersion = 2;
const char* const kValid = kRowIsUnitRecord;

void Count(Tally& t, const PgResult& r, int row, int first_column) {
  t.units += Number(r, row, first_column);
  t.successes += Number(r, row, first_column + 1);
  t.verified += Number(r, row, first_column + 2);
  t.resends += Number(r, row, first_column + 3);
}

// A record's order in the report: by its start, records of the same second as they arrived.
using Order = std::pair<std::int64_t, std::int64_t>;

// The order as one number the server takes the least and the largest of at little cost: the
// start's second above, the order of arrival (below 2^29) beneath it; starts beyond the years
// 1698 to 2242 are held to those.
constexpr std::int64_t kSeqSpan = std::int64_t{1} << 29;
constexpr std::int64_t kStartSpan = std::int64_t{1} << 33;
const std::string kOrderKey = "((least(greatest(t, -" + std::to_string(kStartSpan) + "), " +
                              std::to_string(kStartSpan - 1) + ") + " + std::to_string(kStartSpan) + ") * " +
                              std::to_string(kSeqSpan) + " + seq)";

Order Unpacked(std::int64_t key) { return {key / kSeqSpan - kStartSpan, key % kSeqSpan}; }

class FiguresQuery {
 public:
  FiguresQuery(PqDatabase& db, const RecordFilter& filter) : db_(db), kept_(KeptRowsOf(filter)) {}

  Figures Run() {
    CheckSchema();
    db_.Query("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    Tallies();
    if (f_.all.units > 0) {
      Median();
      Slowest();
      Flagged();
      Span();
      FailedUnits();
      WorkingSeconds();
      Reflashed();
    }
    BadRows();
    StartTexts();
    db_.Query("COMMIT");
    return std::move(f_);
  }

 private:
  void CheckSchema() {
    const PgResult r = db_.Query(
        "SELECT to_regclass('tvuflash_records') IS NOT NULL, to_regclass('tvuflash_schema') IS NOT NULL");
    if (Text(r, 0, 0) != "t") throw std::runtime_error("the database has no records table (tvuflash_records)");
    int version = 1;
    if (Text(r, 0, 1) == "t") {
      const PgResult v = db_.Query("SELECT max(version) FROM tvuflash_schema");
      if (!IsNull(v, 0, 0)) version = static_cast<int>(Number(v, 0, 0));
    }
    if (version < kSchemaVersion) {
      throw std::runtime_error("the records table is of schema version " + std::to_string(version) +
                               "; the next record forwarded (or tvuflash records push) brings it up to version " +
                               std::to_string(kSchemaVersion));
    }
    if (version > kSchemaVersion) {
      throw std::runtime_error("the records table is of a later schema (version " + std::to_string(version) +
                               ") than this program knows (" + std::to_string(kSchemaVersion) + ")");
    }
  }

  PgResult Query(const std::string& sql, std::vector<std::string> more = {}) {
    std::vector<std::string> params = kept_.params;
    params.insert(params.end(), more.begin(), more.end());
    return db_.Query(sql, params);
  }
  // The placeholder of the n-th parameter after the filter's.
  std::string Extra(std::size_t n) const { return "$" + std::to_string(kept_.params.size() + n); }

  std::string PortName(const std::string& host, const std::string& port) const {
    return several_hosts_ ? host + ":" + port : port;
  }

  // Counts by result, by port, by day and by input, in one pass over the rows.
  void Tallies() {
    const PgResult r = Query(
        "SELECT r, h, p, d::text, sha, inp, count(*), count(*) FILTER (WHERE r = 'success'), count(*) FILTER (WHERE v),"
        " sum(rs), min(" + kOrderKey + "), max(" + kOrderKey + "), max(s) FROM " +
        kept_.sql + " k GROUP BY GROUPING SETS ((r), (h, p), (d), (sha, inp))");
    struct Input {
      Order first;
      Tally tally;
      std::map<std::string, Order> names;  // each file name with its first use
    };
    std::map<std::string, Input> inputs;
    std::vector<std::pair<std::pair<std::string, std::string>, Tally>> ports;
    std::set<std::string> hosts;
    for (int i = 0; i < Rows(r); ++i) {
      const Order first = Unpacked(Number(r, i, 10));
      if (!IsNull(r, i, 0)) {
        // The first and the last unit, and the longest time, from the counts by result: each
        // row is in one of them.
        first_ = std::min(first_, first);
        last_ = std::max(last_, Unpacked(Number(r, i, 11)));
        f_.slowest_seconds = std::max(f_.slowest_seconds, Real(r, i, 12));
        Count(f_.all, r, i, 6);
        const std::string result = Text(r, i, 0);
        f_.results[result] += Number(r, i, 6);
        if (result != "success") f_.failures[result] += Number(r, i, 6);
      } else if (!IsNull(r, i, 1)) {
        ports.push_back({{Text(r, i, 1), Text(r, i, 2)}, {}});
        ports_.push_back(ports.back().first);
        Count(ports.back().second, r, i, 6);
        hosts.insert(Text(r, i, 1));
      } else if (!IsNull(r, i, 3)) {
        Count(f_.by_day[Text(r, i, 3)], r, i, 6);
      } else {
        auto [it, added] = inputs.try_emplace(Text(r, i, 4), Input{first, {}, {}});
        Input& in = it->second;
        in.first = std::min(in.first, first);
        Count(in.tally, r, i, 6);
        const std::string name = BaseName(Text(r, i, 5));
        if (!name.empty()) {
          auto [n, fresh] = in.names.try_emplace(name, first);
          if (!fresh) n->second = std::min(n->second, first);
        }
      }
    }
    several_hosts_ = hosts.size() > 1;
    for (const auto& [where, tally] : ports) {
      Tally& t = f_.by_port[PortName(where.first, where.second)];
      t.units += tally.units;
      t.successes += tally.successes;
      t.verified += tally.verified;
      t.resends += tally.resends;
    }
    // Most units first; inputs of as many units in the order they were first used.
    std::vector<std::pair<Order, InputTally>> ordered;
    for (auto& [sha, in] : inputs) {
      std::vector<std::pair<Order, std::string>> names;
      for (const auto& [name, first] : in.names) names.push_back({first, name});
      std::sort(names.begin(), names.end());
      InputTally t{sha, {}, in.tally};
      for (auto& n : names) t.names.push_back(std::move(n.second));
      ordered.push_back({in.first, std::move(t)});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
      if (a.second.tally.units != b.second.tally.units) return a.second.tally.units > b.second.tally.units;
      return a.first < b.first;
    });
    for (auto& o : ordered) f_.by_input.push_back(std::move(o.second));
    if (f_.all.units > 0) {
      first_seq_ = first_.second;
      last_seq_ = last_.second;
      for (std::int64_t seq : {first_seq_, last_seq_}) texts_[seq];
    }
  }

  // The middle of the times, or the mean of the two middle ones: both taken by the server as the
  // values at those places in order, so that the mean is the same sum as over files.
  void Median() {
    const std::int64_t n = f_.all.units;
    const std::int64_t low = n % 2 == 1 ? (n + 1) / 2 : n / 2;
    const std::int64_t high = n % 2 == 1 ? low : low + 1;
    // The server takes the value at place ceil(fraction * n): half a place early is exact enough.
    auto fraction = [n](std::int64_t place) {
      char text[64];
      std::snprintf(text, sizeof text, "%.17g", (static_cast<double>(place) - 0.5) / static_cast<double>(n));
      return std::string(text);
    };
    const PgResult r = Query("SELECT percentile_disc(ARRAY[" + Extra(1) + "::float8, " + Extra(2) +
                               "::float8]) WITHIN GROUP (ORDER BY s)::text FROM " + kept_.sql + " k",
                           {fraction(low), fraction(high)});
    const std::vector<double> middle = Reals(Text(r, 0, 0));
    if (middle.size() != 2) throw std::runtime_error("the database: no median");
    f_.median_seconds = n % 2 == 1 ? middle[0] : (middle[0] + middle[1]) / 2;
  }

  // The first unit of the longest time, as the report over files takes it.
  void Slowest() {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.17g", f_.slowest_seconds);
    const PgResult r = Query("SELECT seq FROM " + kept_.sql + " k WHERE s = " + Extra(1) +
                               "::float8 ORDER BY started, seq LIMIT 1",
                           {seconds});
    if (Rows(r) != 1) throw std::runtime_error("the database: no slowest unit");
    slowest_seq_ = Number(r, 0, 0);
    texts_[slowest_seq_];
  }

  // The cable check over each port's units in order: a port with as many struggling units in a
  // row as the station's watch flags.
  void Flagged() {
    // Each port as a small number: the server sorts a year of units by port and order far
    // faster by numbers than by names.
    std::vector<std::string> more;
    std::string values;
    for (std::size_t i = 0; i < ports_.size(); ++i) {
      more.push_back(ports_[i].first);
      more.push_back(ports_[i].second);
      values += (i == 0 ? "" : ", ") + std::string("(") + Extra(2 * i + 1) + "::text, " + Extra(2 * i + 2) +
                "::text, " + std::to_string(i) + ")";
    }
    const PgResult r = Query(
        "SELECT DISTINCT id FROM (SELECT id, count(*) FILTER (WHERE st) OVER (PARTITION BY id ORDER BY key"
        " ROWS BETWEEN " + std::to_string(kStrugglingUnitsInARow - 1) + " PRECEDING AND CURRENT ROW) AS n FROM"
        " (SELECT m.id, " + kOrderKey + " AS key, (r = 'timeout' OR rs >= greatest(3, b / 10)) AS st FROM " +
        kept_.sql + " k JOIN (VALUES " + values + ") AS m (h, p, id) ON m.h = k.h AND m.p = k.p) x) y WHERE n = " +
        std::to_string(kStrugglingUnitsInARow),
        more);
    // In the order of the report over files: by name, letter by letter.
    std::set<std::string> flagged;
    for (int i = 0; i < Rows(r); ++i) {
      const auto& port = ports_.at(static_cast<std::size_t>(Number(r, i, 0)));
      flagged.insert(PortName(port.first, port.second));
    }
    for (const std::string& port : flagged) {
      f_.flagged.push_back({port, CableWarning(port),
                            std::to_string(kStrugglingUnitsInARow) + " units in a row timed out or needed many resends"});
    }
  }

  // The first and the last unit, and the units per bucket between them.
  void Span() {
    // The first station's offset from UTC: its clock's time less the instant.
    const PgResult first = db_.Query(
        "SELECT (extract(epoch FROM started_local)::bigint - extract(epoch FROM started)::bigint) / 60"
        " FROM tvuflash_records WHERE seq = $1",
        {std::to_string(first_seq_)});
    const std::int64_t t0 = first_.first, t1 = last_.first;
    const int offset = static_cast<int>(Number(first, 0, 0));
    f_.bucket_minutes = BucketMinutesOfSpan(t1 - t0);
    const std::int64_t b0 = BucketOf(t0, offset, f_.bucket_minutes), b1 = BucketOf(t1, offset, f_.bucket_minutes);
    const std::int64_t width = std::int64_t{f_.bucket_minutes} * 60;
    for (std::int64_t b = b0; b <= b1; ++b) {
      HourBucket h;
      h.start_utc = b * width - std::int64_t{offset} * 60;
      h.label = BucketStartLabel(h.start_utc, offset, f_.bucket_minutes);
      f_.per_hour.push_back(h);
    }
    const std::string local = "(t + " + Extra(1) + "::bigint)";
    const std::string w = Extra(2) + "::bigint";
    // Whole buckets counted down, also before 1970.
    const PgResult r = Query("SELECT (" + local + " - ((" + local + " % " + w + ") + " + w + ") % " + w + ") / " + w +
                               ", count(*) FROM " + kept_.sql + " k GROUP BY 1",
                           {std::to_string(std::int64_t{offset} * 60), std::to_string(width)});
    for (int i = 0; i < Rows(r); ++i) {
      const std::int64_t b = Number(r, i, 0);
      if (b >= b0 && b <= b1) f_.per_hour[static_cast<std::size_t>(b - b0)].units += Number(r, i, 1);
    }
    for (HourBucket& h : f_.per_hour) h.per_hour = static_cast<double>(h.units) * 60.0 / f_.bucket_minutes;
  }

  void FailedUnits() {
    f_.failed_unit_count = f_.all.units - f_.all.successes;
    const PgResult r = Query(
        "SELECT k.h, k.p, x.record->>'started', k.serial, k.r, coalesce(x.message, '') FROM (SELECT * FROM " +
        kept_.sql + " k WHERE r <> 'success' ORDER BY started, seq LIMIT " + std::to_string(kFailedUnitsListed) +
        ") k JOIN tvuflash_records x ON x.seq = k.seq ORDER BY k.started, k.seq");
    for (int i = 0; i < Rows(r); ++i) {
      f_.failed_units.push_back(
          {PortName(Text(r, i, 0), Text(r, i, 1)), Text(r, i, 2), Text(r, i, 3), Text(r, i, 4), Text(r, i, 5)});
    }
  }

  // The seconds in which at least one unit was being flashed: each unit from its start for its
  // whole seconds (six hours at the most), the overlaps counted once.
  void WorkingSeconds() {
    const PgResult r = Query(
        "SELECT coalesce(sum(greatest(0, e - greatest(b, coalesce(reached, b)))), 0) FROM (SELECT b, e,"
        " max(e) OVER (ORDER BY b, e ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS reached FROM"
        " (SELECT t AS b, t + least(round(s::numeric)::bigint, 21600) AS e FROM " + kept_.sql + " k) x) y");
    f_.working_seconds = Number(r, 0, 0);
  }

  // Serials with more than one run that succeeded.
  void Reflashed() {
    // The serials of more than one success (few), then the ports of their successes.
    const std::string successes = kept_.sql + " k WHERE r = 'success' AND serial <> ''";
    const PgResult twice = Query("SELECT serial, count(*), min(" + kOrderKey + "), max(" + kOrderKey + ") FROM " +
                               successes + " GROUP BY serial HAVING count(*) > 1");
    if (Rows(twice) == 0) return;
    std::string list;
    for (int i = 0; i < Rows(twice); ++i) list += (i == 0 ? "{" : ",") + ArrayElement(Text(twice, i, 0));
    const PgResult r = Query("SELECT DISTINCT serial, h, p FROM " + successes + " AND serial = ANY(" + Extra(1) + "::text[])",
                           {list + "}"});
    struct Runs {
      std::int64_t successes = 0;
      Order first{INT64_MAX, 0}, last{INT64_MIN, 0};
      std::set<std::string, NaturalOrder> ports;
    };
    // By serial as people count (SN9 before SN10), as the report over files lists them.
    std::map<std::string, Runs, NaturalOrder> serials;
    for (int i = 0; i < Rows(twice); ++i) {
      Runs& runs = serials[Text(twice, i, 0)];
      runs.successes = Number(twice, i, 1);
      runs.first = Unpacked(Number(twice, i, 2));
      runs.last = Unpacked(Number(twice, i, 3));
    }
    for (int i = 0; i < Rows(r); ++i) serials[Text(r, i, 0)].ports.insert(PortName(Text(r, i, 1), Text(r, i, 2)));
    for (auto& [serial, runs] : serials) {
      reflashed_seqs_.push_back({runs.first.second, runs.last.second});
      texts_[runs.first.second];
      texts_[runs.last.second];
      f_.reflashed.push_back({serial, runs.successes, {}, {}, {runs.ports.begin(), runs.ports.end()}});
    }
  }

  void BadRows() {
    const PgResult r = db_.Query(
        "SELECT seq, CASE WHEN coalesce(result, '') = '' THEN 'no result'"
        " WHEN started IS NULL OR started_local IS NULL THEN 'no start time'"
        " WHEN NOT coalesce(blocks, 0) BETWEEN 0 AND 2147483647 THEN 'blocks is no count from 0 to 2147483647'"
        " WHEN NOT coalesce(resends, 0) BETWEEN 0 AND 2147483647 THEN 'resends is no count from 0 to 2147483647'"
        " ELSE 'seconds is no time from 0 to 31622400 s' END, count(*) OVER () FROM tvuflash_records WHERE NOT " +
        std::string(kValid) + " ORDER BY seq LIMIT " + std::to_string(kBadRowsKept));
    for (int i = 0; i < Rows(r); ++i) {
      f_.bad_line_count = static_cast<long>(Number(r, i, 2));
      f_.bad_lines.push_back({"tvuflash_records", static_cast<long>(Number(r, i, 0)), Text(r, i, 1)});
    }
  }

  // The starts as the records have them, with their station's offset: fetched for the few rows
  // shown.
  void StartTexts() {
    if (texts_.empty()) return;
    std::string list;
    for (const auto& [seq, text] : texts_) list += (list.empty() ? "{" : ",") + std::to_string(seq);
    const PgResult r = db_.Query(
        "SELECT seq, record->>'started', coalesce(host, ''), coalesce(nullif(port, ''), '?'),"
        " extract(epoch FROM started)::bigint, (extract(epoch FROM started_local)::bigint -"
        " extract(epoch FROM started)::bigint) / 60 FROM tvuflash_records WHERE seq = ANY($1::bigint[])",
        {list + "}"});
    std::map<std::int64_t, std::string> station_times;  // the start on its station's clock, written anew
    for (int i = 0; i < Rows(r); ++i) {
      texts_[Number(r, i, 0)] = Text(r, i, 1);
      station_times[Number(r, i, 0)] = StationTime(Number(r, i, 4), static_cast<int>(Number(r, i, 5)));
      if (Number(r, i, 0) == slowest_seq_) slowest_port_ = PortName(Text(r, i, 2), Text(r, i, 3));
    }
    f_.first_started = texts_[first_seq_];
    f_.last_started = texts_[last_seq_];
    f_.slowest_unit = slowest_port_ + ", started " + texts_[slowest_seq_];
    for (std::size_t i = 0; i < f_.reflashed.size(); ++i) {
      f_.reflashed[i].first_started = station_times[reflashed_seqs_[i].first];
      f_.reflashed[i].last_started = station_times[reflashed_seqs_[i].second];
    }
  }

  PqDatabase& db_;
  KeptRows kept_;
  Figures f_;
  bool several_hosts_ = false;
  std::vector<std::pair<std::string, std::string>> ports_;  // each host and port of the kept rows
  std::map<std::int64_t, std::string> texts_;  // seq -> the start as recorded
  Order first_{INT64_MAX, 0}, last_{INT64_MIN, 0};
  std::int64_t first_seq_ = 0, last_seq_ = 0, slowest_seq_ = 0;
  std::string slowest_port_;
  std::vector<std::pair<std::int64_t, std::int64_t>> reflashed_seqs_;
};

}  // namespace

Figures ComputeDatabaseFigures(const std::string& address, const RecordFilter& filter) {
  if (AddressHoldsPassword(address)) {
    throw std::invalid_argument(
        "the address holds a password; put it in the password file instead (PGPASSFILE, ~/.pgpass, or a service "
        "file), so that it stands in no command line");
  }
  PqDatabase db(address);
  return FiguresQuery(db, filter).Run();
}

}  // namespace tvu::report
