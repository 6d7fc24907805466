// A report's input on Windows: the name must be a regular file before it is opened (a device name
// such as CON or NUL, a pipe or a folder is refused), and standard input is read in binary mode.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <system_error>

#include "base/file_error.h"
#include "base/utf8_path.h"
#include "report/record_input.h"
#include "report/record_input_platform.h"

namespace tvu::report {
namespace {

class StandardInput : public FileHandle {
 public:
  StandardInput() { _setmode(_fileno(stdin), _O_BINARY); }
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    const std::size_t got = std::fread(buf, 1, n, stdin);
    failed = got != n && std::ferror(stdin) != 0;
    if (failed) std::clearerr(stdin);
    return got;
  }
  bool Write(const void*, std::size_t) override { return false; }
  bool Seek(std::int64_t) override { return false; }
  std::int64_t Tell() override { return -1; }
  std::int64_t Size() override { return -1; }
  bool Flush() override { return false; }
  bool Close() override { return true; }
};

}  // namespace

std::unique_ptr<FileHandle> OpenRegularRecordFile(const std::string& path, std::int64_t max_bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(Utf8Path(path), ec);
  if (ec) throw FileError(path, "cannot open file: " + ec.message());
  if (fs::is_directory(st)) throw FileError(path, "is a folder, not a record file");
  if (!fs::is_regular_file(st)) throw FileError(path, "is not a regular file, not a record file");
  const std::uintmax_t size = fs::file_size(Utf8Path(path), ec);
  if (!ec && size > static_cast<std::uintmax_t>(max_bytes)) {
    throw FileError(path, "is " + ByteSizeText(static_cast<std::int64_t>(size)) +
                              " long, more than a record file can be (at most " + ByteSizeText(max_bytes) + ")");
  }
  errno = 0;
  std::unique_ptr<FileHandle> f = CurrentFileSystem().Open(path, OpenMode::Read);
  if (f == nullptr) ThrowFileError(path, "cannot open file");
  return f;
}

std::unique_ptr<FileHandle> OpenStandardInputForRecords() { return std::make_unique<StandardInput>(); }

}  // namespace tvu::report
