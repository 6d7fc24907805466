#pragma once
// The local record file read as the spool of what is to be forwarded: the whole lines after a byte
// offset, each with the key that makes its delivery idempotent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvu {

struct SpooledRecord {
  std::string record_id;  // the record's own id, or one made from its text for older records
  std::string line;       // the record's JSON text, without its line end
  std::int64_t end = 0;   // the offset just after its line end
};

// Up to `most` whole lines from `offset` on (a line still being written is left for later; a line
// that is no JSON object is skipped, its end still counted). Throws FileError when the file cannot
// be read.
std::vector<SpooledRecord> ReadSpool(const std::string& path, std::int64_t offset, std::size_t most);

// The whole lines from `offset` on; -1 when the file is shorter than `offset` (cut back or replaced).
std::int64_t CountSpooled(const std::string& path, std::int64_t offset);

// The id by which a record is kept once: its "record_id", else "sha256:" and the digest of its text.
std::string IdOfRecord(const std::string& line);

}  // namespace tvu
