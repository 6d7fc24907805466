#include "base/byte_file.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "base/file_error.h"
#include "base/own_file.h"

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
  unchanged_ = false;
}

void ByteFile::Commit() {
  if (temp_path_.empty()) throw FileError(path_, "commit: no output is being written");
  try {
    if (f_ != nullptr) {
      Flush();
      Close();
    }
    if (unchanged_) {  // the file in place holds these bytes already
      Discard();
      created_ = true;
      return;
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
  unchanged_ = false;
  errno = 0;
  if (!f_->Write(buf, n)) ThrowFileError(path_, "cannot write file");
}

void ByteFile::Flush() {
  Require("flush");
  if (writing_output() && SameAsInPlace()) {
    unchanged_ = true;
    return;
  }
  errno = 0;
  if (!f_->Flush()) ThrowFileError(path_, "cannot write file");
}

// Compares the output with the file under its name, piece by piece; any doubt (a read that
// fails, another size, a file not the user's own) says no.
bool ByteFile::SameAsInPlace() {
  if (!IsPrivateFileOfUser(path_)) return false;
  const std::int64_t size = f_->Size();
  std::error_code ec;
  if (size < 0 || std::filesystem::file_size(path_, ec) != static_cast<std::uintmax_t>(size) || ec) return false;
  std::unique_ptr<FileHandle> old = CurrentFileSystem().Open(path_, OpenMode::ReadNoLink);
  if (old == nullptr || old->Size() != size) return false;
  const std::int64_t at = f_->Tell();
  if (!f_->Seek(0)) return false;
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<std::uint8_t> mine(kPiece), theirs(kPiece);
  bool same = true;
  for (std::int64_t done = 0; same && done < size;) {
    bool failed = false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kPiece, size - done));
    const std::size_t a = f_->Read(mine.data(), want, failed);
    const std::size_t b = failed ? 0 : old->Read(theirs.data(), want, failed);
    same = !failed && a == want && b == want && std::memcmp(mine.data(), theirs.data(), want) == 0;
    done += static_cast<std::int64_t>(want);
  }
  old->Close();
  f_->Seek(at);
  return same;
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

}  // namespace tvu
