/*
 * Wraps libgcrypt for the signature check: verifying an Ed25519 signature and digesting data piece
 * by piece. Both ways in make the library ready first, as it must be initialised before use. A
 * digest object owns its handle from construction to destruction; bytes are added first and the
 * result is read last.
 */
#include "image/signature/ed25519_check.h"

#include <gcrypt.h>

#include <stdexcept>

#include "image/signature/crypto_library.h"

namespace tvu {
namespace {

// Frees the library's S-expressions at the end of the scope.
struct Sexp {
  gcry_sexp_t s = nullptr;
  // After an early return the later expressions are still null, which the release call accepts.
  ~Sexp() { gcry_sexp_release(s); }
};

}  // namespace

bool Ed25519Valid(const std::array<unsigned char, 32>& key, std::string_view message,
                  const std::array<unsigned char, 64>& signature) {
  CryptoLibraryReady();
  Sexp pub, sig, data;
  // Each %b takes two arguments, an int length and then a pointer, hence the cast.
  if (gcry_sexp_build(&pub.s, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                      static_cast<int>(key.size()), key.data()) != 0) {
    return false;
  }
  // R and S, the two halves of the signature.
  if (gcry_sexp_build(&sig.s, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                      signature.data() + 32) != 0) {
    return false;
  }
  if (gcry_sexp_build(&data.s, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(message.size()), message.data()) != 0) {
    return false;
  }
  // An error in the library counts as a mismatch too: only 0 is a valid signature.
  return gcry_pk_verify(sig.s, data.s, pub.s) == 0;
}

LibraryDigest::LibraryDigest(Kind kind)
    : algorithm_(kind == Kind::Blake2b512 ? GCRY_MD_BLAKE2B_512 : GCRY_MD_SHA256) {
  CryptoLibraryReady();
  gcry_md_hd_t md = nullptr;
  if (gcry_md_open(&md, algorithm_, 0) != 0) throw std::runtime_error("libgcrypt lacks a digest the check needs");
  md_ = md;
}

LibraryDigest::~LibraryDigest() { gcry_md_close(static_cast<gcry_md_hd_t>(md_)); }

void LibraryDigest::Add(const void* data, std::size_t size) {
  gcry_md_write(static_cast<gcry_md_hd_t>(md_), data, size);
}

std::string LibraryDigest::Digest() {
  // Reading finalises the digest, so nothing may be added afterwards. The result is raw bytes that
  // can include zeros, hence the explicit length.
  const unsigned char* digest = gcry_md_read(static_cast<gcry_md_hd_t>(md_), algorithm_);
  return std::string(reinterpret_cast<const char*>(digest), gcry_md_get_algo_dlen(algorithm_));
}

}  // namespace tvu
