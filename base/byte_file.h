#pragma once
// A file of raw bytes (record size 1), opened by the routine that needs it and closed at a
// later state. Every failure throws FileError naming the file and the system's reason. All
// calls go through the file seam (base/file_system.h).
//
// An output is written whole or not at all: RewriteOutput writes to a temporary file in the
// same directory and Commit flushes it, closes it and renames it into place, so the name holds
// either the old file or the complete new one; a symbolic link of that name is replaced, never
// written through. An output that comes out byte for byte as the user's own private file already
// under its name leaves that file in place: nothing is flushed or renamed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace tvu {

class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Binds the file to a name (nothing is opened yet) and forgets what was created before.
  void Assign(const std::string& path);
  const std::string& path() const { return path_; }

  // Creates the file anew (replacing an old one), open for reading and writing.
  void Rewrite();
  // Opens an existing file for reading (and writing when `writable`), at its start.
  void Reset(bool writable = false);
  // Opens for reading, at its start, a file the program put under path() itself: a symbolic
  // link or anything but a regular file now under that name is refused.
  void ResetOwn();

  // Starts an output under path(): a temporary file beside it, open for reading and writing.
  // `input` names the file the output is made from (empty: none); an output name that is that
  // very file (same device and inode) is refused.
  void RewriteOutput(const std::string& input = "");
  // Flushes the output to the disk, closes it and renames it to path(). Throws FileError when
  // any of these fails; the temporary file is then removed and path() is as it was.
  void Commit();
  // An output not committed: closes it and removes the temporary file. Never throws.
  void Discard() noexcept;
  // An output is being written (RewriteOutput called, Commit or Discard not yet).
  bool writing_output() const { return !temp_path_.empty(); }
  // This object put the file under path() in place (Rewrite or Commit) since the last Assign.
  bool created() const { return created_; }

  void Close();
  bool IsOpen() const { return f_ != nullptr; }

  void Seek(std::int64_t pos);
  std::int64_t Pos();
  std::int64_t Size();
  // Reads exactly n bytes; a short read is an error ("read past end of file").
  void Read(void* buf, std::size_t n);
  // Reads at most n bytes and returns how many came.
  std::size_t ReadSome(void* buf, std::size_t n);
  void Write(const void* buf, std::size_t n);
  // Hands what was written to the disk (an output the same as the file in place needs nothing).
  void Flush();
  // The last Flush found the output the same as the file in place.
  bool unchanged() const { return unchanged_; }

 private:
  void Require(const char* what) const;
  void OpenAs(OpenMode mode, const char* what);
  std::string path_;
  std::string temp_path_;
  std::unique_ptr<FileHandle> f_;
  bool created_ = false;
  bool unchanged_ = false;
  // Comparing the output with the file in place: old_ open on it, same_ bytes so far the same
  // and not yet written (-1: not comparing).
  std::unique_ptr<FileHandle> old_;
  std::int64_t same_ = -1;
  std::vector<std::uint8_t> compare_;
  bool SameAsInPlace(const void* buf, std::size_t n);
  void Materialize();
  void StopComparing() noexcept;
};

// Puts `text` under `path` whole or not at all (RewriteOutput and Commit); throws FileError.
void WriteFileWhole(const std::string& path, const std::string& text);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Deletes a file; a missing file is no error.
void DeleteFileIfPresent(const std::string& path);

// For clean-up on the way out of a failed step, where a second error must not hide the first:
// close or delete, and ignore a failure.
void CloseQuietly(ByteFile& f) noexcept;
void DeleteQuietly(const std::string& path) noexcept;

}  // namespace tvu
