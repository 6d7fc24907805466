#pragma once
// Reads a text file line by line, fast: big reads through the file seam and a scan for line
// ends, the lines handed out as views. Line ends are LF or CR LF and are not part of the line.
//
// A line longer than the reader's limit is reported as too long, with its first `max_line`
// characters, wherever it falls in the file: whether it lies inside one read or runs over the
// edge of the read buffer makes no difference to what the caller sees.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace tvu {

class LineReader {
 public:
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
  static constexpr std::size_t kDefaultBuffer = std::size_t{1} << 18;

  explicit LineReader(std::size_t max_line = kNoLimit, std::size_t buffer_size = kDefaultBuffer);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Throws FileError when the file cannot be opened.
  void Open(const std::string& path);
  // Reads from a handle opened elsewhere; `path` names it in messages.
  void Attach(std::unique_ptr<FileHandle> file, const std::string& path);
  // Closes the file; a failure to close is not reported (nothing was written).
  void Close();
  bool IsOpen() const { return f_ != nullptr; }
  // True when no further line follows. A read failure throws FileError.
  bool AtEnd();
  // The next line, valid until the next call; false at the end of the file. A read failure
  // throws FileError.
  bool Next(std::string_view& line);
  // The line Next gave last was longer than the limit; the view holds its first max_line
  // characters.
  bool too_long() const { return too_long_; }
  long line_number() const { return line_number_; }
  const std::string& path() const { return path_; }
  std::size_t max_line() const { return max_line_; }

 private:
  bool Fill();
  std::size_t max_line_;
  std::size_t buffer_size_;
  std::unique_ptr<FileHandle> f_;
  std::string path_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::string carry_;  // a line that runs over the end of the buffer (its first max_line + 1)
  bool too_long_ = false;
  long line_number_ = 0;
};

}  // namespace tvu
