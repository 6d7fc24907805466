/*
 * Hashes one file while others read it, by standing in for the current file system. Open wraps a
 * matching read in a DigestHandle, which passes calls on and feeds the bytes to its own hash. The
 * first handle to reach the end in order stores its result through Complete. Digest returns that
 * result, or else stops watching and hashes the file itself.
 */
#include "record/input_digest.h"

#include "record/sha256.h"

namespace tvu {
namespace {

// A reading of the input: its bytes go into the digest as long as they come in order from the
// start; the digest is handed over when a read comes back short (the end of the file).
class DigestHandle : public FileHandle {
 public:
  DigestHandle(InputDigest& owner, std::unique_ptr<FileHandle> inner) : owner_(owner), inner_(std::move(inner)) {}
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    const std::size_t got = inner_->Read(buf, n, failed);
    if (failed) {
      in_order_ = false;
      return got;
    }
    // A read shorter than asked marks the end: a 10000-byte file read by 4096 gives 4096, 4096 and
    // 1808. A file of 8192 bytes needs a third read, returning 0, before its digest is handed
    // over.
    if (in_order_ && !handed_) {
      sha_.Add(buf, got);
      if (got < n) {
        handed_ = true;
        owner_.Complete(sha_.HexDigest());
      }
    }
    pos_ += static_cast<std::int64_t>(got);
    return got;
  }
  bool Write(const void* buf, std::size_t n) override {
    in_order_ = false;
    return inner_->Write(buf, n);
  }
  bool Seek(std::int64_t pos) override {
    // Seeking to the current position is harmless. Any real move ends hashing for this handle for
    // good, even if it later returns to the start.
    if (pos != pos_) in_order_ = false;
    pos_ = pos;
    return inner_->Seek(pos);
  }
  std::int64_t Tell() override { return inner_->Tell(); }
  std::int64_t Size() override { return inner_->Size(); }
  bool Flush() override { return inner_->Flush(); }
  bool Close() override { return inner_->Close(); }

 private:
  InputDigest& owner_;
  std::unique_ptr<FileHandle> inner_;
  Sha256 sha_;
  std::int64_t pos_ = 0;
  bool in_order_ = true;
  bool handed_ = false;
};

}  // namespace

// The previous file system must be taken before the override is installed, or the forwarding calls
// would come back to this object. Members initialise in declaration order, so inner_ has to stay
// declared ahead of override_.
InputDigest::InputDigest(std::string path)
    : path_(std::move(path)), inner_(CurrentFileSystem()),
      override_(std::make_unique<FileSystemOverride>(static_cast<FileSystem&>(*this))) {}

InputDigest::~InputDigest() = default;

std::string InputDigest::Digest() {
  if (digest_) return *digest_;
  override_.reset();  // the second pass is not watched
  // If this throws, digest_ stays empty and a later call tries again.
  digest_ = FileSha256(path_);
  return *digest_;
}

std::unique_ptr<FileHandle> InputDigest::Open(const std::string& path, OpenMode mode) {
  std::unique_ptr<FileHandle> f = inner_.Open(path, mode);
  // Paths are compared as text, so another spelling of the same file is passed through unwatched.
  if (f == nullptr || path != path_ || (mode != OpenMode::Read && mode != OpenMode::ReadNoLink) || digest_) return f;
  return std::make_unique<DigestHandle>(*this, std::move(f));
}

std::unique_ptr<FileHandle> InputDigest::CreateTemporary(const std::string& beside, std::string& temp_path) {
  return inner_.CreateTemporary(beside, temp_path);
}

bool InputDigest::Rename(const std::string& from, const std::string& to) { return inner_.Rename(from, to); }

bool InputDigest::Remove(const std::string& path) { return inner_.Remove(path); }

}  // namespace tvu
