/*
 * Reads a file through a large buffer and hands out its lines without their line ends. A line
 * lying whole in the buffer is returned as a view into it; one that crosses a refill is gathered
 * in carry_. Either view holds only until the next call of Next, Open or Close.
 */
#include "image/hex_line_reader.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "base/file_error.h"

namespace tvu {
namespace {
constexpr std::size_t kBufferSize = 1 << 18;
}

HexLineReader::~HexLineReader() { Close(); }

void HexLineReader::Open(const std::string& path) {
  Close();
  path_ = path;
  line_number_ = 0;
  pos_ = end_ = 0;
  eof_ = false;
  carry_.clear();
  errno = 0;
  f_ = std::fopen(path.c_str(), "rb");
  if (f_ == nullptr) ThrowFileError(path, "cannot open file");
  buf_.resize(kBufferSize);
}

void HexLineReader::Close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
  // The swap gives the memory back, which clear() would not.
  std::vector<char>().swap(buf_);
}

bool HexLineReader::Fill() {
  if (eof_ || f_ == nullptr) return false;
  errno = 0;
  end_ = std::fread(buf_.data(), 1, buf_.size(), f_);
  pos_ = 0;
  // A short read means the end or an error; ferror tells which.
  if (end_ < buf_.size()) {
    if (std::ferror(f_)) ThrowFileError(path_, "cannot read file");
    eof_ = true;
  }
  return end_ > 0;
}

bool HexLineReader::Next(std::string_view& line) {
  carry_.clear();
  bool carried = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      // Nothing carried means the file ended after a line end, so no extra empty line is reported.
      if (!carried) return false;
      break;  // the last line has no line end
    }
    const char* start = buf_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    const void* lf = std::memchr(start, '\n', avail);
    if (lf != nullptr) {
      const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
      pos_ += n + 1;
      if (!carried) {
        line = std::string_view(start, n);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_number_;
        return true;
      }
      if (carry_.size() < kMaxKept) carry_.append(start, std::min(n, kMaxKept - carry_.size()));
      break;
    }
    // Characters past kMaxKept are dropped but still consumed, so the next line starts in the
    // right place.
    if (carry_.size() < kMaxKept) carry_.append(start, std::min(avail, kMaxKept - carry_.size()));
    carried = true;
    pos_ = end_;
  }
  line = carry_;
  // The CR may have ended one buffer and the LF begun the next.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++line_number_;
  return true;
}

}  // namespace tvu
