/*
 * Passes files to a LineReader and copies each line it yields into the caller's string.
 */
#include "base/text_reader.h"

#include <cerrno>

#include "base/file_error.h"

namespace tvu {

void TextReader::Open(const std::string& path) { reader_.Open(path); }

void TextReader::OpenOwn(const std::string& path) {
  // Cleared first, so that an error number left by an earlier call is not taken for this one's.
  errno = 0;
  std::unique_ptr<FileHandle> f = CurrentFileSystem().Open(path, OpenMode::ReadNoLink);
  if (f == nullptr) ThrowFileError(path, "cannot open file");
  reader_.Attach(std::move(f), path);
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (!reader_.IsOpen()) return false;
  std::string_view view;
  if (!reader_.Next(view)) return false;
  line.assign(view);
  return true;
}

}  // namespace tvu
