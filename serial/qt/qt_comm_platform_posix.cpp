#include "serial/qt/qt_comm_platform.h"

#include <QSerialPort>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/comm_driver.h"

namespace tvu {
namespace {

// The path QSerialPort opens for a port name.
std::string SystemPath(const std::string& device) {
  return !device.empty() && device.front() == '/' ? device : "/dev/" + device;
}

}  // namespace

std::int16_t CheckDeviceBeforeOpen(const std::string& device) {
  const std::string path = SystemPath(device);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return IE_HARDWARE;
  // A device the user may not use is not "already open".
  if (::access(path.c_str(), R_OK | W_OK) != 0) return IE_DEFAULT;
  return 0;
}

bool LineHungUp(const QSerialPort& port) {
  const int handle = port.handle();
  if (handle < 0) return false;
  // A hung-up terminal reports POLLHUP whatever is asked for; a closed descriptor POLLNVAL.
  pollfd fd{handle, 0, 0};
  if (::poll(&fd, 1, 0) <= 0) return false;
  return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace tvu
