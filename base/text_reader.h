#pragma once
// Reads a text file line by line; lines are taken whole, with CR LF or LF endings removed.
// The reads go through the file seam.
#include <string>

#include "base/line_reader.h"

namespace tvu {

class TextReader {
 public:
  void Open(const std::string& path);  // throws FileError
  // The same for one of the program's own files: never through a symbolic link.
  void OpenOwn(const std::string& path);
  void Close() { reader_.Close(); }
  bool IsOpen() const { return reader_.IsOpen(); }
  bool Eof() { return !reader_.IsOpen() || reader_.AtEnd(); }
  // The next line; false at the end of the file.
  bool ReadLine(std::string& line);
  int line_number() const { return static_cast<int>(reader_.line_number()); }
  const std::string& path() const { return reader_.path(); }

 private:
  LineReader reader_{LineReader::kNoLimit, 1 << 14};
};

}  // namespace tvu
