#include <cerrno>

#include "base/file_error.h"
#include "base/text_reader.h"

namespace tvu {

TextReader::~TextReader() {
  if (f_ != nullptr) std::fclose(f_);
}

void TextReader::Open(const std::string& path) {
  Close();
  path_ = path;
  line_number_ = 0;
  errno = 0;
  f_ = std::fopen(path.c_str(), "rb");
  if (f_ == nullptr) ThrowFileError(path, "cannot open file");
}

void TextReader::Close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
}

bool TextReader::Eof() {
  if (f_ == nullptr) return true;
  const int c = std::fgetc(f_);
  if (c == EOF) {
    if (std::ferror(f_)) ThrowFileError(path_, "cannot read file");
    return true;
  }
  std::ungetc(c, f_);
  return false;
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (f_ == nullptr) return false;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(f_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (c == EOF && std::ferror(f_)) ThrowFileError(path_, "cannot read file");
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_number_;
  return true;
}

}  // namespace tvu
