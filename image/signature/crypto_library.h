#pragma once
// libgcrypt wants one initialisation before its first use. It reads a file of the system as it
// starts and aborts the process when it cannot: a command that will check a signature makes it
// ready first thing, while descriptors are to spare.
namespace tvu {

// Initialises the library once per process (a later call does nothing). Throws
// std::runtime_error when the library loaded is older than the one built against.
void CryptoLibraryReady();

}  // namespace tvu
