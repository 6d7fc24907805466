/*
 * Finds the by-id link that resolves to the same canonical path as a device, and later follows
 * that link to the device it leads to by then.
 */
#include <filesystem>
#include <system_error>

#include "serial/ports/serial_identity.h"

namespace tvu {

namespace fs = std::filesystem;

std::string SerialIdentityOf(const std::string& device, const std::string& root) {
  std::error_code ec;
  const fs::path target = fs::canonical(device, ec);
  if (ec) return {};
  const fs::path folder = fs::path(root) / "dev/serial/by-id";
  // A missing folder or a failed step sets ec, which ends the search with an empty result.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    if (!it->is_symlink(link_ec)) continue;
    if (fs::canonical(it->path(), link_ec) == target && !link_ec) return it->path().string();
  }
  return {};
}

std::string DeviceOfIdentity(const std::string& identity) {
  std::error_code ec;
  const fs::path device = fs::canonical(identity, ec);
  return ec ? std::string() : device.string();
}

}  // namespace tvu
