/*
 * Builds the POSIX serial driver, mapping the port number to a device path if given.
 */
#include <memory>
#include <string>

#include "serial/posix/posix_comm_driver.h"

namespace tvu {

std::unique_ptr<CommDriver> MakeOwnLineDriver(int number, const std::string& device) {
  auto driver = std::make_unique<PosixCommDriver>();
  if (!device.empty()) driver->SetPortOverride(number, device);
  return driver;
}

}  // namespace tvu
