#include "serial/qt/qt_comm_platform.h"

#include <QSerialPort>
#include <poll.h>
#include <sys/file.h>

#include <cerrno>

namespace tvu {

// flock() locks the device itself (its inode), not the name it was reached by, and binds the
// administrator too, whom the terminal's exclusive mode lets through.
bool HoldDeviceExclusively(const QSerialPort& port) {
  const int handle = port.handle();
  if (handle < 0) return true;
  return ::flock(handle, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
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
