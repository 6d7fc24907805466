/*
 * Cuts the record file into entries ready for sending and counts the line ends past an offset.
 * Nothing is remembered between calls: the end of the last entry serves as the offset of the next
 * read, so an offset must fall on a line start.
 */
#include "forward/record_spool.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "base/file_error.h"
#include "record/sha256.h"

namespace tvu {

std::string IdOfRecord(const std::string& line) {
  const auto j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_object()) {
    const auto it = j.find("record_id");
    if (it != j.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  }
  Sha256 digest;
  digest.Add(line);
  return "sha256:" + digest.HexDigest();
}

std::vector<SpooledRecord> ReadSpool(const std::string& path, std::int64_t offset, std::size_t most) {
  std::vector<SpooledRecord> out;
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowFileError(path, "cannot read the record file");
  in.seekg(offset);
  if (!in) return out;
  std::string line;
  std::int64_t pos = offset;
  while (out.size() < most && std::getline(in, line)) {
    if (in.eof()) break;  // no line end yet: still being written
    // Counted before the CR is taken off, with 1 for the LF getline dropped: "{}\r\n" at offset 0
    // ends at 4.
    pos += static_cast<std::int64_t>(line.size()) + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto j = nlohmann::json::parse(line, nullptr, false);
    // Leading lines of this kind share one entry with empty id and text, which carries only the
    // offset to move past.
    if (!j.is_object()) {
      // Not a record: nothing to send, but it is behind us.
      if (!out.empty()) out.back().end = pos;
      else out.push_back({"", "", pos});
      continue;
    }
    out.push_back({IdOfRecord(line), line, pos});
  }
  return out;
}

std::int64_t CountSpooled(const std::string& path, std::int64_t offset) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  in.seekg(0, std::ios::end);
  const std::int64_t size = in.tellg();
  if (size < offset) return -1;
  in.seekg(offset);
  std::int64_t lines = 0;
  char buffer[65536];
  // The last, partly filled read fails yet still has bytes to count, hence the gcount test.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) lines += buffer[i] == '\n';
  }
  return lines;
}

}  // namespace tvu
