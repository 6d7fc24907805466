#pragma once
// The record file: JSON Lines, one object appended per finished unit. Each line goes to the
// file with one write and is flushed to the disk before the call returns, so a crash loses at
// most the unit in progress and never leaves half a line.
#include <string>

#include <nlohmann/json.hpp>

namespace tvu {

// The name that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

class RecordFile {
 public:
  // Opens `path` for appending, creating it when it is not there (never through a symbolic
  // link, never waiting on a named pipe); anything but a regular file or `-` (standard output) is
  // refused. Throws FileError naming the file and the reason, before any unit is started.
  explicit RecordFile(const std::string& path);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends the object as one line; throws FileError when it could not be written whole and
  // flushed (a partly written line is taken back), and once when the name no longer names the
  // file opened (deleted, moved or replaced during the run: the records are not where they are
  // looked for).
  void Append(const nlohmann::ordered_json& record);
  // The same for a line already made (it must hold no line end).
  void AppendLine(const std::string& line);

  const std::string& path() const { return path_; }

 private:
  // Why the name no longer leads to the file opened; empty while it does.
  std::string Gone() const;

  std::string path_;
  long long handle_ = -1;  // the platform's file handle
  unsigned long long device_ = 0, inode_ = 0;  // the file opened, to compare with what the name names
  bool gone_told_ = false;
};

}  // namespace tvu
