#pragma once
// The SHA-256 of an input taken from the reads the program makes of it anyway: while an
// InputDigest is alive, every read of the file through the file seam also feeds a digest, so
// that a big input is read once, for its conversion and its record together. A digest comes
// from an opening that read the file in order from its first byte to its end; when no opening
// did (a block file is checked from its trailer, say), Digest() reads the file itself.
#include <memory>
#include <optional>
#include <string>

#include "base/file_system.h"

namespace tvu {

class InputDigest : private FileSystem {
 public:
  explicit InputDigest(std::string path);
  ~InputDigest() override;
  InputDigest(const InputDigest&) = delete;
  InputDigest& operator=(const InputDigest&) = delete;

  // The digest as 64 lower-case hexadecimal digits; throws FileError when the file must be read
  // and cannot be.
  std::string Digest();
  // A digest was had from the reads made (no second pass needed).
  bool taken_from_reads() const { return digest_.has_value(); }

  // The handles feed these.
  void Complete(std::string digest) {
    if (!digest_) digest_ = std::move(digest);
  }

 private:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<FileHandle> CreateTemporary(const std::string& beside, std::string& temp_path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;

  std::string path_;
  FileSystem& inner_;
  std::optional<std::string> digest_;
  std::unique_ptr<FileSystemOverride> override_;
};

}  // namespace tvu
