#include "base/byte_file.h"

#include <cerrno>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_error.h"

namespace tvu {

ByteFile::~ByteFile() {
  if (f_ != nullptr) std::fclose(f_);
}

void ByteFile::Rewrite() {
  if (f_ != nullptr) Close();
  errno = 0;
  f_ = std::fopen(path_.c_str(), "w+b");
  if (f_ == nullptr) ThrowFileError(path_, "cannot create file");
}

void ByteFile::Reset(bool writable) {
  if (f_ != nullptr) Close();
  errno = 0;
  f_ = std::fopen(path_.c_str(), writable ? "r+b" : "rb");
  if (f_ == nullptr) ThrowFileError(path_, "cannot open file");
}

void ByteFile::Close() {
  if (f_ == nullptr) return;
  errno = 0;
  const int rc = std::fclose(f_);
  f_ = nullptr;
  if (rc != 0) ThrowFileError(path_, "cannot close file");
}

void ByteFile::Require(const char* what) const {
  if (f_ == nullptr) throw FileError(path_, std::string(what) + ": file not open");
}

void ByteFile::Seek(std::int64_t pos) {
  Require("seek");
  errno = 0;
  if (std::fseek(f_, static_cast<long>(pos), SEEK_SET) != 0) ThrowFileError(path_, "cannot position file");
}

std::int64_t ByteFile::Pos() {
  Require("position");
  return std::ftell(f_);
}

std::int64_t ByteFile::Size() {
  Require("size");
  std::fflush(f_);
  struct stat st {};
  if (fstat(fileno(f_), &st) != 0) ThrowFileError(path_, "cannot read file size");
  return st.st_size;
}

void ByteFile::Read(void* buf, std::size_t n) {
  Require("read");
  errno = 0;
  const std::size_t got = std::fread(buf, 1, n, f_);
  if (got != n) {
    if (std::ferror(f_)) ThrowFileError(path_, "cannot read file");
    throw FileError(path_, "read past end of file");
  }
}

std::size_t ByteFile::ReadSome(void* buf, std::size_t n) {
  Require("read");
  errno = 0;
  const std::size_t got = std::fread(buf, 1, n, f_);
  if (got != n && std::ferror(f_)) ThrowFileError(path_, "cannot read file");
  return got;
}

void ByteFile::Write(const void* buf, std::size_t n) {
  Require("write");
  errno = 0;
  if (std::fwrite(buf, 1, n, f_) != n) ThrowFileError(path_, "cannot write file");
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void DeleteFileIfPresent(const std::string& path) {
  errno = 0;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) ThrowFileError(path, "cannot delete file");
}

void CloseQuietly(ByteFile& f) noexcept {
  try {
    f.Close();
  } catch (const std::exception&) {
  }
}

void DeleteQuietly(const std::string& path) noexcept {
  try {
    DeleteFileIfPresent(path);
  } catch (const std::exception&) {
  }
}

}  // namespace tvu
