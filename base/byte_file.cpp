#include "base/byte_file.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "base/file_error.h"
#include "base/own_file.h"

namespace tvu {

// An output abandoned by an exception or early return is removed here, so it never reaches its
// final name.
ByteFile::~ByteFile() { Discard(); }

void ByteFile::Assign(const std::string& path) {
  path_ = path;
  created_ = false;
}

void ByteFile::OpenAs(OpenMode mode, const char* what) {
  // Only one handle is held at a time. If closing the previous one fails, this throws before the
  // new file is opened.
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
  // The user's own file under the name: compared with as the output is written.
  if (IsPrivateFileOfUser(path_)) {
    old_ = CurrentFileSystem().Open(path_, OpenMode::ReadNoLink);
    if (old_ != nullptr) same_ = 0;
  }
}

void ByteFile::StopComparing() noexcept {
  old_.reset();  // only read: closed without a word
  same_ = -1;
  std::vector<std::uint8_t>().swap(compare_);
}

void ByteFile::Commit() {
  if (temp_path_.empty()) throw FileError(path_, "commit: no output is being written");
  try {
    if (f_ != nullptr) {
      Flush();
      Close();
    }
    if (unchanged_) {  // the file in place holds these bytes already
      unchanged_ = false;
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
  StopComparing();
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
  if (unchanged_) {
    StopComparing();
  } else {
    Materialize();
  }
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
  if (same_ >= 0 && pos == same_) return;
  Materialize();
  errno = 0;
  if (!f_->Seek(pos)) ThrowFileError(path_, "cannot position file");
}

std::int64_t ByteFile::Pos() {
  Require("position");
  if (same_ >= 0) return same_;
  return f_->Tell();
}

std::int64_t ByteFile::Size() {
  Require("size");
  if (same_ >= 0) return same_;  // written from the start on, nothing else yet
  errno = 0;
  const std::int64_t size = f_->Size();
  if (size < 0) ThrowFileError(path_, "cannot read file size");
  return size;
}

void ByteFile::Read(void* buf, std::size_t n) {
  Require("read");
  Materialize();
  errno = 0;
  bool failed = false;
  const std::size_t got = f_->Read(buf, n, failed);
  if (failed) ThrowFileError(path_, "cannot read file");
  if (got != n) throw FileError(path_, "read past end of file");
}

std::size_t ByteFile::ReadSome(void* buf, std::size_t n) {
  Require("read");
  Materialize();
  errno = 0;
  bool failed = false;
  const std::size_t got = f_->Read(buf, n, failed);
  if (failed) ThrowFileError(path_, "cannot read file");
  return got;
}

void ByteFile::Write(const void* buf, std::size_t n) {
  Require("write");
  unchanged_ = false;
  if (same_ >= 0 && SameAsInPlace(buf, n)) return;
  Materialize();
  errno = 0;
  if (!f_->Write(buf, n)) ThrowFileError(path_, "cannot write file");
}

void ByteFile::Flush() {
  Require("flush");
  if (same_ >= 0 && old_ != nullptr && old_->Size() == same_) {
    unchanged_ = true;  // every byte as in the file in place, and no more of them
    return;
  }
  Materialize();
  errno = 0;
  if (!f_->Flush()) ThrowFileError(path_, "cannot write file");
}

// While an output comes out as the file in place, its bytes are only compared with that file's;
// the first that differs (or a read, or a jump) writes what came before into the temporary file.
bool ByteFile::SameAsInPlace(const void* buf, std::size_t n) {
  // In pieces that stay in the processor's cache, not a buffer the size of the image.
  constexpr std::size_t kPiece = 64 * 1024;
  if (compare_.size() < std::min(n, kPiece)) compare_.resize(std::min(n, kPiece));
  const auto* mine = static_cast<const std::uint8_t*>(buf);
  for (std::size_t done = 0; done < n;) {
    const std::size_t want = std::min(kPiece, n - done);
    bool failed = false;
    const std::size_t got = old_->Read(compare_.data(), want, failed);
    // The caller writes out what came before from the file in place (Materialize).
    if (failed || got != want || std::memcmp(compare_.data(), mine + done, want) != 0) return false;
    done += want;
  }
  same_ += static_cast<std::int64_t>(n);
  return true;
}

void ByteFile::Materialize() {
  if (same_ < 0) return;
  const std::int64_t size = same_;
  same_ = -1;
  std::unique_ptr<FileHandle> old = std::move(old_);
  compare_.assign(std::min<std::int64_t>(size, 64 * 1024), 0);
  errno = 0;
  if (!old->Seek(0)) ThrowFileError(path_, "cannot read file");
  for (std::int64_t done = 0; done < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(compare_.size()), size - done));
    bool failed = false;
    if (old->Read(compare_.data(), want, failed) != want || failed) ThrowFileError(path_, "cannot read file");
    if (!f_->Write(compare_.data(), want)) ThrowFileError(path_, "cannot write file");
    done += static_cast<std::int64_t>(want);
  }
  std::vector<std::uint8_t>().swap(compare_);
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
