#pragma once
// A file of raw bytes (record size 1), opened by the routine that needs it and closed at a
// later state. Every failure throws FileError naming the file and the system's reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tvu {

class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Binds the file to a name (nothing is opened yet).
  void Assign(const std::string& path) { path_ = path; }
  const std::string& path() const { return path_; }

  // Creates the file anew (replacing an old one), open for reading and writing.
  void Rewrite();
  // Opens an existing file for reading (and writing when `writable`), at its start.
  void Reset(bool writable = false);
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

 private:
  void Require(const char* what) const;
  std::string path_;
  std::FILE* f_ = nullptr;
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Deletes a file; a missing file is no error.
void DeleteFileIfPresent(const std::string& path);

// For clean-up on the way out of a failed step, where a second error must not hide the first:
// close or delete, and ignore a failure.
void CloseQuietly(ByteFile& f) noexcept;
void DeleteQuietly(const std::string& path) noexcept;

}  // namespace tvu
