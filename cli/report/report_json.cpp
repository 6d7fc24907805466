/*
 * Turns the figures into one JSON object for scripts. The ordered_json type keeps keys in the
 * order they are first set, so the order of the statements is the order of the output. TallyJson
 * supplies the counts shared by the totals, ports, days and inputs, and each caller puts its own
 * keys beside them. Several values that are not known are written as null, so that a script need
 * not take an empty string or a zero for a real value.
 */
#include <cmath>

#include "cli/report/report_output.h"

namespace tvu::report {
namespace {

nlohmann::ordered_json TallyJson(const Tally& t) {
  nlohmann::ordered_json j;
  j["units"] = t.units;
  j["successes"] = t.successes;
  j["verified"] = t.verified;
  // Rounds to one decimal by way of tenths: 97.46 becomes 974.6, then 975, then 97.5.
  j["yield_percent"] = std::round(t.yield() * 10) / 10;
  j["resends"] = t.resends;
  return j;
}

// Makes an array of objects and not one object keyed by name, which keeps the rows in the map's
// natural order for any reader. `key` must differ from the names TallyJson sets, because update
// overwrites a key that is already there.
nlohmann::ordered_json TallyMap(const std::map<std::string, Tally, NaturalOrder>& rows, const char* key) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [name, t] : rows) {
    nlohmann::ordered_json j;
    j[key] = name;
    j.update(TallyJson(t));
    list.push_back(std::move(j));
  }
  return list;
}

}  // namespace

nlohmann::ordered_json ReportJson(const Figures& f) {
  // The totals over all units form the top level itself, not an object inside it; the keys below
  // are added to them.
  nlohmann::ordered_json j = TallyJson(f.all);
  j["failures"] = f.failures;
  j["results"] = f.results;
  j["first_started"] = f.first_started.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.first_started);
  j["last_started"] = f.last_started.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.last_started);
  j["median_seconds"] = f.median_seconds;
  j["slowest_seconds"] = f.slowest_seconds;
  j["slowest_unit"] = f.slowest_unit;
  j["by_port"] = TallyMap(f.by_port, "port");
  nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
  for (const InputTally& in : f.by_input) {
    nlohmann::ordered_json i;
    i["input_sha256"] = in.sha256.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(in.sha256);
    i["names"] = in.names;
    i.update(TallyJson(in.tally));
    inputs.push_back(std::move(i));
  }
  j["by_input"] = inputs;
  j["by_day"] = TallyMap(f.by_day, "day");
  nlohmann::ordered_json flagged = nlohmann::ordered_json::array();
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
  // each push adds one object to the array.
  for (const FlaggedPort& p : f.flagged) flagged.push_back({{"port", p.port}, {"warning", p.warning}, {"why", p.why}});
  j["flagged_ports"] = flagged;
  nlohmann::ordered_json hours = nlohmann::ordered_json::array();
  for (const HourBucket& h : f.per_hour) hours.push_back({{"start", h.label}, {"units", h.units}, {"units_per_hour", h.per_hour}});
  j["bucket_minutes"] = f.bucket_minutes;
  j["units_per_hour"] = hours;
  j["working_seconds"] = f.working_seconds;
  // WorkingRate gives 0 when the working time is not known; here that case is null, which a script
  // cannot mistake for a measured rate. Otherwise 30 units in 5400 s give 20.0.
  j["units_per_hour_working"] =
      f.working_seconds > 0 ? nlohmann::ordered_json(std::round(WorkingRate(f) * 10) / 10) : nlohmann::ordered_json(nullptr);
  // Both branches name the JSON type because a conditional expression needs one common type, which
  // nullptr and a string do not have.
  auto text_or_null = [](const std::string& s) { return s.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s); };
  // The full count stands beside the list, which can be shorter, so a script should not take the
  // array's length as the number of failures.
  j["failed_unit_count"] = f.failed_unit_count;
  nlohmann::ordered_json failed = nlohmann::ordered_json::array();
  for (const FailedUnit& u : f.failed_units) {
    failed.push_back({{"port", u.port}, {"started", u.started}, {"unit_serial", text_or_null(u.unit_serial)},
                      {"result", u.result}, {"message", text_or_null(u.message)}});
  }
  j["failed_units"] = failed;
  nlohmann::ordered_json reflashed = nlohmann::ordered_json::array();
  for (const ReflashedUnit& u : f.reflashed) {
    reflashed.push_back({{"unit_serial", u.unit_serial}, {"successes", u.successes}, {"first_started", u.first_started},
                         {"last_started", u.last_started}, {"ports", u.ports}});
  }
  j["reflashed_units"] = reflashed;
  j["lines_not_records"] = f.bad_line_count;
  nlohmann::ordered_json bad = nlohmann::ordered_json::array();
  for (const BadLine& b : f.bad_lines) bad.push_back({{"file", b.file}, {"line", b.line}, {"why", b.why}});
  j["lines_not_records_first"] = bad;
  return j;
}

}  // namespace tvu::report
