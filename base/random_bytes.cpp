#include "base/random_bytes.h"

#include <gcrypt.h>

#include "base/crypto_library.h"

namespace tvu {

void RandomBytes(void* out, std::size_t size) {
  CryptoLibraryReady();
  // Nonce strength: fresh bytes for ids, not key material.
  gcry_create_nonce(static_cast<unsigned char*>(out), size);
}

}  // namespace tvu
