#pragma once
// Reads an Intel HEX text file line by line, fast: big reads and a scan for line ends, the lines
// handed out as views. Line ends are LF or CR LF and are not part of the line; every line is
// taken whole (a record of 255 data bytes is 521 characters).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tvu {

class HexLineReader {
 public:
  HexLineReader() = default;
  ~HexLineReader();
  HexLineReader(const HexLineReader&) = delete;
  HexLineReader& operator=(const HexLineReader&) = delete;

  // Throws FileError when the file cannot be opened.
  void Open(const std::string& path);
  void Close();
  // The next line, valid until the next call; false at the end of the file. A read failure
  // throws FileError.
  bool Next(std::string_view& line);
  long line_number() const { return line_number_; }
  const std::string& path() const { return path_; }

  // A line longer than this is not an Intel HEX record; only its first kMaxKept characters are
  // kept (so a file without line ends cannot take the memory).
  static constexpr std::size_t kMaxKept = 4096;

 private:
  bool Fill();
  std::FILE* f_ = nullptr;
  std::string path_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::string carry_;   // a line that runs over the end of the buffer
  long line_number_ = 0;
};

}  // namespace tvu
