/*
 * Turns recorded time texts into UTC seconds and back, and decides which records a report keeps.
 * ParseTime checks a text and counts its days with DaysFromCivil; CivilTimeOf undoes that count,
 * and StationTime uses it to print an instant on a station's clock. RecordFilter::Keeps compares
 * bounds in ParseTime's form with a record's own text or its UTC seconds.
 */
#include "report/report_records.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tvu::report {
namespace {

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
  // Years run from March here, so a leap day comes last. 1970-01-01 counts as year 1969 with doy
  // 306: era 4, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// A text that ends too early fails before any character is read; value means something only when
// true is returned.
bool Digits(std::string_view s, std::size_t at, std::size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i])) == 0) return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<TimeText> ParseTime(const std::string& text) {
  TimeText t;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const std::string_view v(text);
  // The order matters: the length is known before v[4] and v[7] are read, and the month is in
  // range before DaysInMonth uses it as an index.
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
      // Second 60, a leap second, passes; in utc it equals second 0 of the next minute.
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
  // The offset is taken off: 09:15:02+01:00 is 08:15:02 UTC. Without an offset it is 0.
  t.utc = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - t.offset_minutes * 60;
  return t;
}

CivilTime CivilTimeOf(std::int64_t seconds) {
  // Rounds down before 1970 too: -1 gives day -1 and second 86399, 23:59:59 on 1969-12-31.
  std::int64_t z = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const auto in_day = static_cast<int>(seconds - z * 86400);
  z += 719468;  // days since 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365. The last term keeps an era's final day, doe
  // 146096, in year 399: 145999 / 365, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  CivilTime t;
  t.day = doy - (153 * mp + 2) / 5 + 1;
  // mp 0 is March, so 10 and 11 are January and February, which belong to the next calendar year.
  t.month = mp < 10 ? mp + 3 : mp - 9;
  t.year = static_cast<std::int64_t>(yoe) + era * 400 + (t.month <= 2 ? 1 : 0);
  t.hour = in_day / 3600;
  t.minute = in_day / 60 % 60;
  t.second = in_day % 60;
  return t;
}

std::string StationTime(std::int64_t utc, int offset_minutes) {
  const CivilTime t = CivilTimeOf(utc + static_cast<std::int64_t>(offset_minutes) * 60);
  // The sign is printed apart from the digits, so -90 becomes "-01:30".
  const int off = std::abs(offset_minutes);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<long long>(t.year), t.month,
                t.day, t.hour, t.minute, t.second, offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
  return text;
}

// Each condition that is set must hold; a port matches by its bare name or as "host:port".
bool RecordFilter::Keeps(const UnitRecord& r) const {
  if (!hosts.empty() && std::find(hosts.begin(), hosts.end(), r.host) == hosts.end()) return false;
  if (!unit_serials.empty() && std::find(unit_serials.begin(), unit_serials.end(), r.unit_serial) == unit_serials.end()) {
    return false;
  }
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
    // Only what lies past the bound is dropped, so the whole last day, or the exact time given,
    // still counts.
    if (until->date_only ? r.day() > until->local.substr(0, 10)
                         : until->has_offset ? r.started_utc > until->utc : local > until->local) {
      return false;
    }
  }
  return true;
}

// A path that ends in a separator gives an empty name.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tvu::report
