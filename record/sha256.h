#pragma once
// SHA-256 of a file or of bytes in memory, as 64 lower-case hexadecimal digits: a record names
// the exact input that went into a unit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvu {

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t size);
  void Add(std::string_view text) { Add(text.data(), text.size()); }
  // The digest of everything added; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Compress(const std::uint8_t* block);
  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes added
};

// The digest of a whole file; throws FileError when it cannot be read.
std::string FileSha256(const std::string& path);

}  // namespace tvu
