#include "report_db/kept_rows.h"

#include <cstdint>
#include <utility>

#include "forward/records_table.h"

namespace tvu::report {
namespace {

// What the figures need of each kept row, the missing fields as the files' report reads them.
const char* const kColumns =
    "seq, started, coalesce(host, '') AS h, coalesce(nullif(port, ''), '?') AS p, result AS r,"
    " coalesce(verified, false) AS v, coalesce(resends, 0) AS rs, coalesce(blocks, 0) AS b,"
    " coalesce(seconds, 0) AS s, extract(epoch FROM started)::bigint AS t, started_local AS lt,"
    " started_local::date AS d,"
    " coalesce(input_sha256, '') AS sha, coalesce(input, '') AS inp, coalesce(unit_serial, '') AS serial";

// "($1, $2)": the values as parameters of `k`.
std::string List(KeptRows& k, const std::vector<std::string>& values) {
  std::string list;
  for (const std::string& v : values) list += (list.empty() ? "" : ", ") + k.Param(v);
  return "(" + list + ")";
}

// The row's port is `name` as the report names it (a record without one is "?").
std::string PortIs(KeptRows& k, const std::string& name) {
  if (name == "?") return "(port IS NULL OR port IN ('', '?'))";
  return "port = " + k.Param(name);
}

// The row's host is `name` (a record without one has the empty name).
std::string HostIs(KeptRows& k, const std::string& name) {
  if (name.empty()) return "(host IS NULL OR host = '')";
  return "host = " + k.Param(name);
}

}  // namespace

std::string KeptRows::Param(std::string value) {
  params.push_back(std::move(value));
  return "$" + std::to_string(params.size());
}

KeptRows KeptRowsOf(const RecordFilter& filter) {
  KeptRows k;
  std::string where = kRowIsUnitRecord;
  if (!filter.ports.empty()) {
    // A port by its name alone or with its host's ("bench2:COM3"), each way a condition the
    // server finds through its index of ports.
    std::string any;
    for (const std::string& v : filter.ports) {
      any += (any.empty() ? "" : " OR ") + PortIs(k, v);
      for (std::size_t colon = v.find(':'); colon != std::string::npos; colon = v.find(':', colon + 1)) {
        any += " OR (" + HostIs(k, v.substr(0, colon)) + " AND " + PortIs(k, v.substr(colon + 1)) + ")";
      }
    }
    where += " AND (" + any + ")";
  }
  if (!filter.hosts.empty()) {
    std::string any;
    for (const std::string& v : filter.hosts) any += (any.empty() ? "" : " OR ") + HostIs(k, v);
    where += " AND (" + any + ")";
  }
  if (!filter.unit_serials.empty()) where += " AND unit_serial IN " + List(k, filter.unit_serials);
  // A day or a time without an offset is read on the station's own clock (its local start); a
  // time with an offset is an instant. The bound on the instant lets the server use its index:
  // the world's clocks lie within 18 hours of UTC.
  constexpr std::int64_t kWidest = 18 * 3600;
  if (const auto& since = filter.since) {
    if (since->date_only) {
      where += " AND started_local::date >= " + k.Param(since->local.substr(0, 10)) + "::date";
    } else if (!since->has_offset) {
      where += " AND started_local >= " + k.Param(since->local) + "::timestamp";
    }
    const std::int64_t bound = since->has_offset ? since->utc : since->utc - kWidest;
    where += " AND started >= to_timestamp(" + k.Param(std::to_string(bound)) + "::bigint)";
  }
  if (const auto& until = filter.until) {
    if (until->date_only) {
      where += " AND started_local::date <= " + k.Param(until->local.substr(0, 10)) + "::date";
    } else if (!until->has_offset) {
      where += " AND started_local <= " + k.Param(until->local) + "::timestamp";
    }
    const std::int64_t bound = until->has_offset ? until->utc : until->utc + (until->date_only ? 86400 : 0) + kWidest;
    where += " AND started <= to_timestamp(" + k.Param(std::to_string(bound)) + "::bigint)";
  }
  k.sql = std::string("(SELECT ") + kColumns + " FROM tvuflash_records WHERE " + where + ")";
  return k;
}

}  // namespace tvu::report
