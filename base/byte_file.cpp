#include "base/byte_file.h"

#include <cerrno>
#include <exception>

#include "base/file_error.h"

namespace tvu {

ByteFile::~ByteFile() { Discard(); }

void ByteFile::Assign(const std::string& path) {
  path_ = path;
  created_ = false;
}

void ByteFile::OpenAs(OpenMode mode, const char* what) {
  if (f_ != nullptr) Close();
  errno = 0;
  f_ = CurrentFileSystem().Open(path_, mode);
  if (f_ == nullptr) ThrowFileError(path_, what);
}

void ByteFile::Rewrite() {
  Discard();
  OpenAs(OpenMode::Create, "cannot create file");
  created_ = true;
}

void ByteFile::Reset(bool writable) {
  Discard();
  OpenAs(writable ? OpenMode::ReadWrite : OpenMode::Read, "cannot open file");
}

void ByteFile::ResetOwn() {
  Discard();
  OpenAs(OpenMode::ReadNoLink, "cannot open file");
}

void ByteFile::RewriteOutput(const std::string& input) {
  Discard();
  if (f_ != nullptr) Close();
  if (!input.empty() && IsSameFile(path_, input)) {
    throw FileError(path_, "the output would overwrite the input file " + input + "; choose another name");
  }
  errno = 0;
  std::string temp;
  f_ = CurrentFileSystem().CreateTemporary(path_, temp);
  if (f_ == nullptr) ThrowFileError(path_, "cannot create file");
  temp_path_ = temp;
}

void ByteFile::Commit() {
  if (temp_path_.empty()) throw FileError(path_, "commit: no output is being written");
  try {
    if (f_ != nullptr) {
      errno = 0;
      if (!f_->Flush()) ThrowFileError(path_, "cannot write file");
      Close();
    }
    errno = 0;
    if (!CurrentFileSystem().Rename(temp_path_, path_)) ThrowFileError(path_, "cannot put the file in place");
  } catch (...) {
    Discard();
    throw;
  }
  temp_path_.clear();
  created_ = true;
}

void ByteFile::Discard() noexcept {
  if (temp_path_.empty()) return;
  if (f_ != nullptr) {
    f_->Close();
    f_.reset();
  }
  const int err = errno;
  CurrentFileSystem().Remove(temp_path_);
  errno = err;
  temp_path_.clear();
}

void ByteFile::Close() {
  if (f_ == nullptr) return;
  errno = 0;
  const bool ok = f_->Close();
  f_.reset();
  if (!ok) ThrowFileError(path_, "cannot close file");
}

void ByteFile::Require(const char* what) const {
  if (f_ == nullptr) throw FileError(path_, std::string(what) + ": file not open");
}

void ByteFile::Seek(std::int64_t pos) {
  Require("seek");
  errno = 0;
  if (!f_->Seek(pos)) ThrowFileError(path_, "cannot position file");
}

std::int64_t ByteFile::Pos() {
  Require("position");
  return f_->Tell();
}

std::int64_t ByteFile::Size() {
  Require("size");
  errno = 0;
  const std::int64_t size = f_->Size();
  if (size < 0) ThrowFileError(path_, "cannot read file size");
  return size;
}

void ByteFile::Read(void* buf, std::size_t n) {
  Require("read");
  errno = 0;
  bool failed = false;
  const std::size_t got = f_->Read(buf, n, failed);
  if (failed) ThrowFileError(path_, "cannot read file");
  if (got != n) throw FileError(path_, "read past end of file");
}

std::size_t ByteFile::ReadSome(void* buf, std::size_t n) {
  Require("read");
  errno = 0;
  bool failed = false;
  const std::size_t got = f_->Read(buf, n, failed);
  if (failed) ThrowFileError(path_, "cannot read file");
  return got;
}

void ByteFile::Write(const void* buf, std::size_t n) {
  Require("write");
  errno = 0;
  if (!f_->Write(buf, n)) ThrowFileError(path_, "cannot write file");
}

void ByteFile::Flush() {
  Require("flush");
  errno = 0;
  if (!f_->Flush()) ThrowFileError(path_, "cannot write file");
}

void DeleteFileIfPresent(const std::string& path) {
  errno = 0;
  if (!CurrentFileSystem().Remove(path) && errno != ENOENT) ThrowFileError(path, "cannot delete file");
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

void WriteFileWhole(const std::string& path, const std::string& text) {
  ByteFile out;
  out.Assign(path);
  out.RewriteOutput();
  try {
    out.Write(text.data(), text.size());
    out.Commit();
  } catch (...) {
    out.Discard();
    throw;
  }
}

}  // namespace tvu
