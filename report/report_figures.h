#pragma once
// The figures of a report over unit records: counts, yields by port, input and day, times per
// unit, the ports to look at, and units per hour over time.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/natural_order.h"
#include "report/record_summary.h"
#include "report/report_records.h"
#include "report/tally.h"

namespace tvu::report {

struct InputTally {
  std::string sha256;              // empty: not recorded
  std::vector<std::string> names;  // the file names it was recorded under
  Tally tally;
};

struct FlaggedPort {
  std::string port;
  std::string warning;  // "check the cable or adapter of COM3"
  std::string why;      // "3 units in a row timed out or needed many resends"
};

struct HourBucket {
  std::int64_t start_utc = 0;
  std::string label;    // the station clock's time of the bucket's start: "12-22 09:00"
  std::int64_t units = 0;
  double per_hour = 0;  // units scaled to an hour
};

// A unit whose run did not succeed, for the list of failed units.
struct FailedUnit {
  std::string port;
  std::string started;      // as recorded
  std::string unit_serial;  // empty: none recorded
  std::string result;       // "timeout", ...
  std::string message;      // where and why it failed, as the operator saw it
};

// A unit serial with more than one run that succeeded (a unit flashed again).
struct ReflashedUnit {
  std::string unit_serial;
  std::int64_t successes = 0;
  std::string first_started, last_started;
  std::vector<std::string> ports;  // where it was flashed, naturally ordered
};

struct Figures {
  Tally all;
  std::map<std::string, std::int64_t> results;   // every result word with its count
  std::map<std::string, std::int64_t> failures;  // the results other than success
  std::map<std::string, Tally, NaturalOrder> by_port;  // COM5 before COM12
  std::vector<InputTally> by_input;     // most units first
  std::map<std::string, Tally, NaturalOrder> by_day;
  double median_seconds = 0;
  double slowest_seconds = 0;
  std::string slowest_unit;             // "COM3, started 2026-12-22T09:15:02+01:00"
  std::vector<FlaggedPort> flagged;
  std::vector<HourBucket> per_hour;
  std::vector<FailedUnit> failed_units;   // oldest first; the first few hundred of failed_unit_count
  std::int64_t failed_unit_count = 0;
  std::vector<ReflashedUnit> reflashed;   // by serial
  int bucket_minutes = 60;              // the width of per_hour's buckets
  // The time in which at least one unit was being flashed (0: not known): units per hour while
  // working are the units over this, as a station counts them over a batch.
  std::int64_t working_seconds = 0;
  std::string first_started, last_started;
  long bad_line_count = 0;
  std::vector<BadLine> bad_lines;
};

// The figures of records read from files (record_files.h), or of records made in the program,
// in any order.
Figures ComputeFigures(const RecordSummary& records);
Figures ComputeFigures(const RecordSet& records);

}  // namespace tvu::report
