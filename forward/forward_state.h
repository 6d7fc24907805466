#pragma once
// How far the far end has confirmed the local record file: a small state file beside it, one per
// target, written whole or not at all after each confirmed record. Records are appended only, so a
// byte offset into the file says which are confirmed; a file that became shorter than the offset
// (replaced, or cut back) is sent again from its start, and the far end's idempotency keeps it
// from storing a record twice.
#include <cstdint>
#include <string>

namespace tvu {

struct ForwardState {
  std::int64_t offset = 0;      // the bytes of the record file the far end has confirmed
  std::int64_t confirmed = 0;   // how many records that is
};

// The state file of `record_path` for `target_url`.
std::string ForwardStatePath(const std::string& record_path, const std::string& target_url);

// The state, or a fresh one when the file is missing or unreadable (everything is sent again:
// safe, since the far end keeps each record once).
ForwardState LoadForwardState(const std::string& state_path);
// Throws FileError when the state cannot be written.
void SaveForwardState(const std::string& state_path, const std::string& target_url, const ForwardState& state);

}  // namespace tvu
