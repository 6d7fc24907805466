#pragma once
// The record file: JSON Lines, one object appended per finished unit. Each line goes to the
// file with one write and is flushed to the disk before the call returns, so a crash loses at
// most the unit in progress and never leaves half a line.
#include <string>

#include <nlohmann/json.hpp>

namespace tvu {

class RecordFile {
 public:
  // Opens `path` for appending, creating it when it is not there (never through a symbolic
  // link); throws FileError naming the file and the reason, before any unit is started.
  // "-" (and "/dev/stdout") is standard output: the records go there, one line each.
  explicit RecordFile(const std::string& path);
  static bool NamesStandardOutput(const std::string& path);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends the object as one line; throws FileError when it could not be written whole and
  // flushed (a partly written line is taken back).
  void Append(const nlohmann::ordered_json& record);
  // The same for a line already made (it must hold no line end).
  void AppendLine(const std::string& line);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  long long handle_ = -1;  // the platform's file handle
};

}  // namespace tvu
