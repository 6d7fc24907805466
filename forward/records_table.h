#pragma once
// What the records table's writer and its report agree on beyond the columns.
namespace tvu {

// A row the report reads as a unit's record, as the report over files reads a line: a result, a
// start, counts and a time within their ranges. The others are few (records written by hand, or
// by other programs); a partial index over them keeps counting them cheap.
inline constexpr const char* kRowIsUnitRecord =
    "(coalesce(result, '') <> '' AND started IS NOT NULL AND started_local IS NOT NULL"
    " AND coalesce(blocks, 0) BETWEEN 0 AND 2147483647 AND coalesce(resends, 0) BETWEEN 0 AND 2147483647"
    " AND coalesce(seconds, 0) BETWEEN 0 AND 31622400)";

}  // namespace tvu
