/*
 * Cuts a file into lines from one large buffer. Open or Attach resets the state, Next searches for
 * the line end and calls Fill when the buffer is used up, and a line that crosses a refill is
 * gathered in carry_. Views point into the buffer or carry_, so a later Next, Attach or Close, or
 * an AtEnd that refills, ends their life.
 */
#include "base/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/file_error.h"

namespace tvu {

LineReader::LineReader(std::size_t max_line, std::size_t buffer_size)
    : max_line_(max_line), buffer_size_(std::max<std::size_t>(buffer_size, 1)) {}

LineReader::~LineReader() { Close(); }

void LineReader::Open(const std::string& path) {
  errno = 0;
  std::unique_ptr<FileHandle> f = CurrentFileSystem().Open(path, OpenMode::Read);
  if (f == nullptr) ThrowFileError(path, "cannot open file");
  Attach(std::move(f), path);
}

void LineReader::Attach(std::unique_ptr<FileHandle> file, const std::string& path) {
  Close();
  f_ = std::move(file);
  path_ = path;
  line_number_ = 0;
  pos_ = end_ = 0;
  eof_ = false;
  too_long_ = false;
  carry_.clear();
  buf_.resize(buffer_size_);
}

void LineReader::Close() {
  if (f_ != nullptr) f_->Close();
  f_.reset();
  std::vector<char>().swap(buf_);
}

bool LineReader::Fill() {
  if (eof_ || f_ == nullptr) return false;
  errno = 0;
  bool failed = false;
  end_ = f_->Read(buf_.data(), buf_.size(), failed);
  pos_ = 0;
  if (failed) ThrowFileError(path_, "cannot read file");
  // Read gives fewer bytes than asked for at the end of the file, so no further read is made.
  if (end_ < buf_.size()) eof_ = true;
  return end_ > 0;
}

bool LineReader::AtEnd() {
  if (pos_ < end_) return false;
  return !Fill();
}

bool LineReader::Next(std::string_view& line) {
  too_long_ = false;
  // The line is judged by its whole length, however many reads it takes: `total` counts its
  // characters before the LF and `last` is the last of them, kept or not.
  const std::size_t keep = max_line_ == kNoLimit ? kNoLimit : max_line_ + 1;
  std::size_t total = 0;
  char last = '\0';
  bool carried = false;
  carry_.clear();
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      // With nothing gathered there is no line: a file ending in LF yields no empty one after it.
      if (!carried) return false;
      break;  // the last line has no line end
    }
    const char* start = buf_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    const void* lf = std::memchr(start, '\n', avail);
    const std::size_t n = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : avail;
    if (n > 0) last = start[n - 1];
    if (lf != nullptr && !carried) {
      // The whole line lies in the buffer.
      pos_ += n + 1;
      total = n;
      line = std::string_view(start, std::min(n, keep));
      carried = false;
      break;
    }
    // With a limit set, at most max_line + 1 characters are stored while total counts on, so a
    // huge line does not fill the memory.
    if (carry_.size() < keep) carry_.append(start, std::min(n, keep - carry_.size()));
    total += n;
    carried = true;
    if (lf != nullptr) {
      pos_ += n + 1;
      break;
    }
    pos_ = end_;
  }
  if (carried) line = carry_;
  // The CR is judged from last, as the stored text may be cut before it. With a limit of 4, abcd
  // CR LF has total 5 and length 4 and fits; abcde is too long and gives abcd.
  const std::size_t length = total > 0 && last == '\r' ? total - 1 : total;
  if (max_line_ != kNoLimit && length > max_line_) {
    too_long_ = true;
    line = line.substr(0, max_line_);
  } else {
    line = line.substr(0, length);
  }
  ++line_number_;
  return true;
}

}  // namespace tvu
