#pragma once
// Ed25519 signatures checked with libgcrypt, and its digests.
#include <array>
#include <string>
#include <string_view>

namespace tvu {

// True when `signature` is `key`'s Ed25519 signature of `message`.
bool Ed25519Valid(const std::array<unsigned char, 32>& key, std::string_view message,
                  const std::array<unsigned char, 64>& signature);

// A digest over bytes added piece by piece: BLAKE2b-512 for prehashed signatures, SHA-256 for
// the record's digest of the very bytes that were checked.
class LibraryDigest {
 public:
  enum class Kind { Blake2b512, Sha256 };
  explicit LibraryDigest(Kind kind);
  ~LibraryDigest();
  LibraryDigest(const LibraryDigest&) = delete;
  LibraryDigest& operator=(const LibraryDigest&) = delete;
  void Add(const void* data, std::size_t size);
  // The digest's bytes (64 for BLAKE2b-512, 32 for SHA-256).
  std::string Digest();

 private:
  int algorithm_;
  void* md_ = nullptr;  // the library's gcry_md_hd_t
};

}  // namespace tvu
