// Fuzzes the file layer's line reader at its buffer edge: the first two bytes choose a small
// read buffer and line limit, the rest is the file. Every line must come out as a plain split
// at LF gives it (one CR before the LF taken off), a line longer than the limit reported too
// long with its first characters, whatever the buffer size — so lines fall across the buffer's
// edge at every offset. The same file read with another buffer size must give the same lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/line_reader.h"

namespace {

// A file held in memory.
class MemoryFile : public tvu::FileHandle {
 public:
  explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    failed = false;
    const std::size_t k = std::min(n, bytes_.size() - pos_);
    std::memcpy(buf, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  bool Write(const void*, std::size_t) override { return false; }
  bool Seek(std::int64_t pos) override {
    pos_ = std::min(static_cast<std::size_t>(pos), bytes_.size());
    return true;
  }
  std::int64_t Tell() override { return static_cast<std::int64_t>(pos_); }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

struct Line {
  std::string text;
  bool too_long;
  bool operator==(const Line&) const = default;
};

std::vector<Line> Expected(std::string_view file, std::size_t max) {
  std::vector<Line> out;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    const bool has_end = end != std::string_view::npos;
    if (!has_end) end = file.size();
    std::string_view line = file.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back({std::string(line.substr(0, max)), line.size() > max});
    start = end + 1;
  }
  return out;
}

std::vector<Line> Read(std::string_view file, std::size_t max, std::size_t buffer) {
  tvu::LineReader reader(max, buffer);
  reader.Attach(std::make_unique<MemoryFile>(file), "fuzz");
  std::vector<Line> out;
  std::string_view line;
  while (reader.Next(line)) {
    if (line.size() > max) std::abort();
    out.push_back({std::string(line), reader.too_long()});
    if (reader.line_number() != static_cast<long>(out.size())) std::abort();
  }
  if (!reader.AtEnd()) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t buffer = 1 + data[0] % 64;
  const std::size_t max = 1 + data[1] % 96;
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::vector<Line> want = Expected(file, max);
  if (Read(file, max, buffer) != want) std::abort();
  if (Read(file, max, buffer + 7) != want) std::abort();
  if (Read(file, max, tvu::LineReader::kDefaultBuffer) != want) std::abort();
  return 0;
}
