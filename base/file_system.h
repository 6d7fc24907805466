#pragma once
// The file seam: every open, read, write, flush, close, rename and remove of the program's
// files goes through the current FileSystem, as the port goes through a CommDriver. The real
// one is the default; a test installs one that fails a chosen call (tests/support/test_file_system.h).
// Failures are reported the C library's way: a false result (or a short count) with errno set,
// kErrnoHeldOpen (base/file_error.h) for a file another program holds open.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvu {

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Up to n bytes; fewer at the end of the file. `failed` is set on a read error.
  virtual std::size_t Read(void* buf, std::size_t n, bool& failed) = 0;
  virtual bool Write(const void* buf, std::size_t n) = 0;
  virtual bool Seek(std::int64_t pos) = 0;
  virtual std::int64_t Tell() = 0;
  virtual std::int64_t Size() = 0;  // -1 on failure
  // Hands everything written to the operating system and waits until it is on the disk.
  virtual bool Flush() = 0;
  // Closes the file; the handle is not used again, whatever the result.
  virtual bool Close() = 0;
};

enum class OpenMode : std::uint8_t {
  Read,       // an existing file, for reading
  ReadWrite,  // an existing file, for reading and writing
  Create,     // created anew (an old file of the name is replaced), for reading and writing
  // An existing regular file for reading, never through a symbolic link (ELOOP) and never a
  // device or FIFO (EINVAL): for the program's own files, which a link planted by another user
  // must not redirect.
  ReadNoLink,
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Null (with errno) when the file cannot be opened.
  virtual std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) = 0;
  // Creates a new file of a name no other file has, in the directory of `beside`, open for
  // reading and writing; its name goes to `temp_path`. Null (with errno) on failure.
  virtual std::unique_ptr<FileHandle> CreateTemporary(const std::string& beside, std::string& temp_path) = 0;
  // Gives `from` the name `to`, replacing what `to` named: a symbolic link is replaced itself,
  // never the file it points to.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file (errno ENOENT when there is none).
  virtual bool Remove(const std::string& path) = 0;
};

// The files of the computer.
FileSystem& RealFileSystem();
// The file system every file operation uses: the real one unless a test put another in place.
FileSystem& CurrentFileSystem();

// Puts `fs` in place of the current file system for the object's lifetime (tests).
class FileSystemOverride {
 public:
  explicit FileSystemOverride(FileSystem& fs);
  ~FileSystemOverride();
  FileSystemOverride(const FileSystemOverride&) = delete;
  FileSystemOverride& operator=(const FileSystemOverride&) = delete;

 private:
  FileSystem* previous_;
};

// True when another program has `path` open so that it cannot be replaced now (Windows, where a
// file open without leave to delete it cannot be renamed over); never on Linux and macOS.
bool HeldOpenElsewhere(const std::string& path);

// True when `output` is, under its own name (a symbolic link counts as itself), the very file
// `input` names (same device and inode): writing the output would overwrite the input.
bool IsSameFile(const std::string& output, const std::string& input);

}  // namespace tvu
