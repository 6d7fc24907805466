#pragma once
// libgcrypt wants one initialisation before its first use: the signature check and the random
// bytes both call this first.
namespace tvu {

// Initialises the library once per process (a later call does nothing). Throws
// std::runtime_error when the library loaded is older than the one built against.
void CryptoLibraryReady();

}  // namespace tvu
