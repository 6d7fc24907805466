#include "report/report_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/file_error.h"
#include "base/line_reader.h"
#include "report/record_input.h"

namespace tvu::report {
namespace {

constexpr std::size_t kBadLinesKept = 20;
// A record is a few hundred characters; a line beyond this is no record of ours.
constexpr std::size_t kLongestLine = 64 * 1024;
// What one unit's record may count: the program counts blocks and resends in an int.
constexpr std::int64_t kMostCounted = std::numeric_limits<std::int32_t>::max();
// A unit's run takes minutes, an hour at the most; a record that says more than a year is wrong.
constexpr double kLongestRunSeconds = 366.0 * 86400;
// The offsets of the world's clocks lie within 18 hours of UTC.
constexpr int kWidestOffsetMinutes = 18 * 60;

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i])) == 0) return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

std::string TextField(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole number from 0 to `most`, or 0 when the record has none; false when the number is
// outside that range or has a fraction.
bool CountField(const nlohmann::json& j, const char* key, std::int64_t most, std::int64_t& value) {
  value = 0;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return true;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(most)) return false;
    value = static_cast<std::int64_t>(v);
    return true;
  }
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v < 0 || v > most) return false;
    value = v;
    return true;
  }
  const double v = it->get<double>();
  if (!(v >= 0 && v <= static_cast<double>(most)) || v != std::floor(v)) return false;
  value = static_cast<std::int64_t>(v);
  return true;
}

// A duration from 0 to `most` seconds, or 0 when the record has none.
bool SecondsField(const nlohmann::json& j, const char* key, double most, double& value) {
  value = 0;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return true;
  const double v = it->get<double>();
  if (!(v >= 0 && v <= most)) return false;
  value = v;
  return true;
}

// Why the line is not a unit's record; empty when it is one.
std::string ReadRecord(std::string_view line, UnitRecord& r) {
  nlohmann::json j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
  if (j.is_discarded()) return "not JSON";
  if (!j.is_object()) return "not a JSON object";
  r.result = TextField(j, "result");
  r.started = TextField(j, "started");
  if (r.result.empty()) return "no result";
  const std::optional<TimeText> t = ParseTime(r.started);
  if (!t || t->date_only) return "no start time";
  r.started_utc = t->utc;
  r.offset_minutes = t->offset_minutes;
  r.host = TextField(j, "host");
  r.port = TextField(j, "port");
  if (r.port.empty()) r.port = "?";
  r.input = TextField(j, "input");
  r.input_sha256 = TextField(j, "input_sha256");
  const auto verified = j.find("verified");
  r.verified = verified != j.end() && verified->is_boolean() && verified->get<bool>();
  std::int64_t count = 0;
  if (!CountField(j, "blocks", kMostCounted, count)) return "blocks is no count from 0 to " + std::to_string(kMostCounted);
  r.blocks = static_cast<int>(count);
  if (!CountField(j, "resends", kMostCounted, count)) return "resends is no count from 0 to " + std::to_string(kMostCounted);
  r.resends = static_cast<int>(count);
  if (!SecondsField(j, "seconds", kLongestRunSeconds, r.seconds)) {
    return "seconds is no time from 0 to " + std::to_string(static_cast<long>(kLongestRunSeconds)) + " s";
  }
  return {};
}

}  // namespace

std::optional<TimeText> ParseTime(const std::string& text) {
  TimeText t;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const std::string_view v(text);
  if (!Digits(v, 0, 4, y) || v.size() < 10 || v[4] != '-' || !Digits(v, 5, 2, mo) || v[7] != '-' ||
      !Digits(v, 8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) {
    return std::nullopt;
  }
  std::size_t at = 10;
  if (v.size() == 10) {
    t.date_only = true;
  } else {
    if ((v[10] != 'T' && v[10] != ' ') || !Digits(v, 11, 2, h) || v.size() < 16 || v[13] != ':' ||
        !Digits(v, 14, 2, mi) || h > 23 || mi > 59) {
      return std::nullopt;
    }
    at = 16;
    if (v.size() > at && v[at] == ':') {
      if (!Digits(v, 17, 2, s) || s > 60) return std::nullopt;
      at = 19;
    }
  }
  if (v.size() > at) {
    if (t.date_only) return std::nullopt;
    int oh = 0, om = 0;
    if (v[at] == 'Z' && v.size() == at + 1) {
      t.has_offset = true;
    } else if ((v[at] == '+' || v[at] == '-') && v.size() == at + 6 && Digits(v, at + 1, 2, oh) && v[at + 3] == ':' &&
               Digits(v, at + 4, 2, om) && om <= 59 && oh * 60 + om <= kWidestOffsetMinutes) {
      t.has_offset = true;
      t.offset_minutes = (v[at] == '-' ? -1 : 1) * (oh * 60 + om);
    } else {
      return std::nullopt;
    }
  }
  char local[64];
  std::snprintf(local, sizeof local, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
  t.local = local;
  t.utc = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - t.offset_minutes * 60;
  return t;
}

bool RecordFilter::Keeps(const UnitRecord& r) const {
  if (!ports.empty() && std::find(ports.begin(), ports.end(), r.port) == ports.end() &&
      std::find(ports.begin(), ports.end(), r.host + ":" + r.port) == ports.end()) {
    return false;
  }
  // A day or a time without offset is read on the station's own clock, as its records say it;
  // a time with an offset is an instant.
  const std::string local = r.started.substr(0, 19);
  if (since) {
    if (since->date_only ? r.day() < since->local.substr(0, 10)
                         : since->has_offset ? r.started_utc < since->utc : local < since->local) {
      return false;
    }
  }
  if (until) {
    if (until->date_only ? r.day() > until->local.substr(0, 10)
                         : until->has_offset ? r.started_utc > until->utc : local > until->local) {
      return false;
    }
  }
  return true;
}

RecordSet ReadRecordFiles(const std::vector<std::string>& paths, const RecordFilter& filter,
                          const std::atomic<bool>* stop) {
  RecordSet set;
  auto bad = [&](const std::string& file, long number, std::string why) {
    ++set.bad_line_count;
    if (set.bad_lines.size() < kBadLinesKept) set.bad_lines.push_back({file, number, std::move(why)});
  };
  auto stopped = [&](const std::string& path) {
    return ReadingStopped("stopped while reading " + (path == kStandardInputName ? "standard input" : path));
  };
  for (const std::string& path : paths) {
    if (stop != nullptr && stop->load()) throw stopped(path);
    LineReader reader(kLongestLine);
    std::unique_ptr<RecordInput> input = OpenRecordInput(path, stop);
    const RecordInput& in = *input;
    reader.Attach(std::move(input), path == kStandardInputName ? "standard input" : path);
    std::string_view line;
    long number = 0;
    for (;;) {
      try {
        if (!reader.Next(line)) break;
      } catch (const FileError&) {
        if (in.stopped()) throw stopped(path);
        if (in.over_limit()) {
          throw FileError(reader.path(), "runs on past " + ByteSizeText(in.max_bytes()) +
                                             ", more than a record file can be");
        }
        throw;
      }
      if (in.stopped()) throw stopped(path);
      ++number;
      if (reader.too_long()) {
        bad(path, number, "line too long");
        continue;
      }
      if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;  // an empty line
      UnitRecord r;
      std::string why = ReadRecord(line, r);
      if (!why.empty()) {
        bad(path, number, std::move(why));
        continue;
      }
      if (filter.Keeps(r)) set.units.push_back(std::move(r));
    }
    reader.Close();
  }
  // Ports of several hosts could share a name (COM3 on every bench): they are told apart then.
  std::set<std::string> hosts;
  for (const UnitRecord& r : set.units) hosts.insert(r.host);
  if (hosts.size() > 1) {
    for (UnitRecord& r : set.units) r.port = r.host + ":" + r.port;
  }
  std::stable_sort(set.units.begin(), set.units.end(),
                   [](const UnitRecord& a, const UnitRecord& b) { return a.started_utc < b.started_utc; });
  return set;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tvu::report
