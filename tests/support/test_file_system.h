#pragma once
// A file system for tests: the real files, except that a chosen call fails. A call is chosen by
// its operation and its number among the calls of that operation (1-based), counted over every
// file or only over the files whose name holds a given text. A temporary file counts under the
// name of the output it stands for, a rename under its new name. Each rule fires once.
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace tvu {

enum class FileOp : std::uint8_t { Open, Read, Write, Flush, Close, Rename, Remove };

class TestFileSystem : public FileSystem {
 public:
  // The n-th call of `op` fails with `error`.
  void FailAt(FileOp op, int n, int error = 0);
  // The n-th call of `op` on a file whose name contains `name_part` fails with `error`.
  void FailOn(FileOp op, const std::string& name_part, int n = 1, int error = 0);

  // How many calls of `op` there were (on files whose name contains `name_part`).
  int Calls(FileOp op, const std::string& name_part = "") const;
  // How many rules have fired.
  int failures() const { return failures_; }
  // Every call in order, e.g. "open-read /tmp/x/MAIN.TVU", "write /tmp/x/MAIN.TVU".
  const std::vector<std::string>& log() const { return log_; }

  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<FileHandle> CreateTemporary(const std::string& beside, std::string& temp_path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;

  // Counts the call and says whether it is to fail (errno is then set). Used by the handles.
  bool Call(FileOp op, const std::string& name);

 private:
  struct Rule {
    FileOp op;
    std::string name_part;
    int n;
    int error;
    int seen = 0;
    bool fired = false;
  };
  std::vector<Rule> rules_;
  std::vector<std::pair<FileOp, std::string>> calls_;
  std::vector<std::string> log_;
  int failures_ = 0;
};

// The name of an operation in the log ("read", "write", ...).
const char* FileOpName(FileOp op);

}  // namespace tvu
