/*
 * Builds the Windows serial driver, mapping the port number to a device path if given.
 */
#include <memory>
#include <string>

#include "serial/win/win_comm_driver.h"

namespace tvu {

std::unique_ptr<CommDriver> MakeOwnLineDriver(int number, const std::string& device) {
  auto driver = std::make_unique<WinCommDriver>();
  if (!device.empty()) driver->SetPortOverride(number, device);
  return driver;
}

}  // namespace tvu
