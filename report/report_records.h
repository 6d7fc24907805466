#pragma once
// The record files a report reads: one JSON object per line, as the programs append them for
// every unit. Lines that are not records (a note someone added, a line cut by a full disk) are
// counted and named with their file and line number, never fatal; so are records whose numbers
// or times are out of their range.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvu::report {

// What a report needs of one unit's record.
struct UnitRecord {
  std::string host;
  std::string port;          // "COM3", "ttyUSB0"; "host:port" once a report spans several hosts
  std::string input;         // the input's path as recorded (empty for a factory run)
  std::string input_sha256;
  std::string unit_serial;   // the unit's own serial number (empty: none recorded)
  std::string message;       // what the operator saw at the end: where a failed unit failed
  std::string result;        // "success", "timeout", ...
  bool verified = false;
  int blocks = 0;
  int resends = 0;
  double seconds = 0;
  std::string started;       // as recorded: ISO 8601 with the offset of the station's clock
  std::int64_t started_utc = 0;  // the same instant in seconds since 1970 (UTC)
  int offset_minutes = 0;    // the station clock's offset from UTC
  bool succeeded() const { return result == "success"; }
  std::string day() const { return started.substr(0, 10); }
};

struct BadLine {
  std::string file;
  long line = 0;
  std::string why;
};

struct RecordSet {
  std::vector<UnitRecord> units;  // in the order of their start, oldest first
  std::vector<BadLine> bad_lines;
  long bad_line_count = 0;        // all of them; bad_lines keeps the first few
};

// "2026-12-22T09:15:02+01:00" -> seconds since 1970 (UTC) and the offset; nullopt when the text
// is no such time. Seconds and the offset may be left out ("2026-12-22T09:15"): the time is then
// taken as UTC.
struct TimeText {
  std::int64_t utc = 0;
  int offset_minutes = 0;
  bool has_offset = false;
  bool date_only = false;
  std::string local;  // "YYYY-MM-DDTHH:MM:SS" as written, seconds filled in
};
std::optional<TimeText> ParseTime(const std::string& text);

// The calendar date and the time of day of seconds since 1970 (proleptic Gregorian).
struct CivilTime {
  std::int64_t year = 1970;
  unsigned month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};
CivilTime CivilTimeOf(std::int64_t seconds);

// "2026-12-22T09:15:02+01:00": the instant on a clock `offset_minutes` from UTC.
std::string StationTime(std::int64_t utc, int offset_minutes);

// Which records count: --since and --until (a day, inclusive, or a time), --port, --host,
// --unit-serial.
struct RecordFilter {
  std::optional<TimeText> since, until;
  std::vector<std::string> ports;         // empty: every port
  std::vector<std::string> hosts;         // empty: every host
  std::vector<std::string> unit_serials;  // empty: every unit, with or without a serial
  bool Keeps(const UnitRecord& r) const;
};

// The file name of a recorded input path, whichever system's separators it has.
std::string BaseName(const std::string& path);

}  // namespace tvu::report
