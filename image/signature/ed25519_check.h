#pragma once
// Ed25519 signatures checked with libgcrypt, and BLAKE2b-512 for prehashed minisign signatures.
#include <array>
#include <string>
#include <string_view>

namespace tvu {

// True when `signature` is `key`'s Ed25519 signature of `message`.
bool Ed25519Valid(const std::array<unsigned char, 32>& key, std::string_view message,
                  const std::array<unsigned char, 64>& signature);

// BLAKE2b-512 over bytes added piece by piece.
class Blake2b512 {
 public:
  Blake2b512();
  ~Blake2b512();
  Blake2b512(const Blake2b512&) = delete;
  Blake2b512& operator=(const Blake2b512&) = delete;
  void Add(const void* data, std::size_t size);
  // The 64 bytes of the digest of everything added.
  std::string Digest();

 private:
  void* md_ = nullptr;  // the library's gcry_md_hd_t
};

}  // namespace tvu
