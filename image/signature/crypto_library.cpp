#include "image/signature/crypto_library.h"

#include <gcrypt.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace tvu {

void CryptoLibraryReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return;
    // Only public keys are handled here: no secure memory is needed (nor its warnings).
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    ready = true;
  });
  if (!ready) {
    throw std::runtime_error(std::string("libgcrypt ") + gcry_check_version(nullptr) + " is older than " +
                             GCRYPT_VERSION + ", the version this program was built with");
  }
}

}  // namespace tvu
