/*
 * Wraps the real file system so that chosen operations fail on cue. Each counted operation,
 * whether on the file system or on an open handle, first goes through Call, which records it,
 * checks it against the rules and sets errno if one fires. Otherwise the real operation runs and
 * its own result is returned. Handles report back to the file system that opened them, so it must
 * outlive them.
 */
#include "tests/support/test_file_system.h"

namespace tvu {
namespace {

// The error used when a rule gives 0: a full disk for writes and flushes, an I/O error for the
// rest.
int DefaultError(FileOp op) { return op == FileOp::Write || op == FileOp::Flush ? ENOSPC : EIO; }

// A real handle whose calls are counted and may be made to fail.
class CountedHandle : public FileHandle {
 public:
  CountedHandle(TestFileSystem& fs, std::unique_ptr<FileHandle> real, std::string name)
      : fs_(fs), real_(std::move(real)), name_(std::move(name)) {}
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    // An injected failure never reaches the real handle, so its file position stays where it was.
    if (fs_.Call(FileOp::Read, name_)) {
      failed = true;
      return 0;
    }
    return real_->Read(buf, n, failed);
  }
  bool Write(const void* buf, std::size_t n) override {
    if (fs_.Call(FileOp::Write, name_)) return false;
    return real_->Write(buf, n);
  }
  // Seek, Tell and Size have no FileOp value, so they are neither counted nor able to fail by
  // rule.
  bool Seek(std::int64_t pos) override { return real_->Seek(pos); }
  std::int64_t Tell() override { return real_->Tell(); }
  std::int64_t Size() override { return real_->Size(); }
  bool Flush() override {
    if (fs_.Call(FileOp::Flush, name_)) return false;
    return real_->Flush();
  }
  bool Close() override {
    const bool fail = fs_.Call(FileOp::Close, name_);
    // The real close may overwrite errno, so the injected code is kept here and restored
    // afterwards.
    const int err = errno;
    const bool ok = real_->Close();  // the file is closed either way
    if (fail) {
      errno = err;
      return false;
    }
    return ok;
  }

 private:
  TestFileSystem& fs_;
  std::unique_ptr<FileHandle> real_;
  std::string name_;
};

}  // namespace

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::Open: return "open";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Flush: return "flush";
    case FileOp::Close: return "close";
    case FileOp::Rename: return "rename";
    case FileOp::Remove: return "remove";
  }
  return "?";
}

// An empty name part is found in every name, so this rule counts calls over all files.
void TestFileSystem::FailAt(FileOp op, int n, int error) { rules_.push_back({op, "", n, error}); }

void TestFileSystem::FailOn(FileOp op, const std::string& name_part, int n, int error) {
  rules_.push_back({op, name_part, n, error});
}

// Calls made to fail are included, because Call records them before it looks at the rules.
int TestFileSystem::Calls(FileOp op, const std::string& name_part) const {
  int n = 0;
  for (const auto& [o, name] : calls_) {
    if (o == op && name.find(name_part) != std::string::npos) ++n;
  }
  return n;
}

bool TestFileSystem::Call(FileOp op, const std::string& name) {
  calls_.emplace_back(op, name);
  log_.push_back(std::string(FileOpName(op)) + " " + name);
  bool fail = false;
  int error = 0;
  for (Rule& r : rules_) {
    if (r.fired || r.op != op || name.find(r.name_part) == std::string::npos) continue;
    // Each rule counts its own matches from the moment it was added. With name part "MAIN" and n =
    // 2, writes to A, MAIN, MAIN leave `seen` at 0, 1, 2, and the third write fails.
    if (++r.seen == r.n) {
      r.fired = true;
      // If several rules fire on one call, the first added supplies the error, and `failures_`
      // rises by one.
      if (!fail) error = r.error != 0 ? r.error : DefaultError(op);
      fail = true;
    }
  }
  if (fail) {
    ++failures_;
    errno = error;
  }
  return fail;
}

std::unique_ptr<FileHandle> TestFileSystem::Open(const std::string& path, OpenMode mode) {
  // An open leaves two log lines, this one with the mode and a plain "open" from Call, but counts
  // as one call.
  log_.push_back(std::string(mode == OpenMode::Read || mode == OpenMode::ReadNoLink ? "open-read " : mode == OpenMode::Create ? "open-create " : "open-rw ") + path);
  if (Call(FileOp::Open, path)) return nullptr;
  std::unique_ptr<FileHandle> real = RealFileSystem().Open(path, mode);
  if (real == nullptr) return nullptr;
  return std::make_unique<CountedHandle>(*this, std::move(real), path);
}

std::unique_ptr<FileHandle> TestFileSystem::CreateTemporary(const std::string& beside, std::string& temp_path) {
  log_.push_back("open-temporary " + beside);
  // On an injected failure no temporary file is created and `temp_path` keeps the caller's value.
  if (Call(FileOp::Open, beside)) return nullptr;
  std::unique_ptr<FileHandle> real = RealFileSystem().CreateTemporary(beside, temp_path);
  if (real == nullptr) return nullptr;
  // The handle carries the output's name, so rules for that output also match writes to its
  // temporary file.
  return std::make_unique<CountedHandle>(*this, std::move(real), beside);
}

bool TestFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Call(FileOp::Rename, to)) return false;
  return RealFileSystem().Rename(from, to);
}

bool TestFileSystem::Remove(const std::string& path) {
  if (Call(FileOp::Remove, path)) return false;
  return RealFileSystem().Remove(path);
}

}  // namespace tvu
