#pragma once
#include <cstdio>
#include <string>

namespace tvu {

// Reads a text file line by line; lines are taken whole, with CR LF or LF endings removed.
class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  void Open(const std::string& path);   // throws FileError
  void Close();
  bool IsOpen() const { return f_ != nullptr; }
  bool Eof();
  // The next line; false at the end of the file.
  bool ReadLine(std::string& line);
  int line_number() const { return line_number_; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* f_ = nullptr;
  std::string path_;
  int line_number_ = 0;
};

}  // namespace tvu
