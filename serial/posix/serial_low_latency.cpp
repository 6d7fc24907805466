/*
 * Reads the line's serial settings, adds the low-latency flag and writes them back through the
 * caller's ioctl function; outside Linux it makes no call.
 */
#include "serial/posix/serial_low_latency.h"

#include <sys/ioctl.h>
#if defined(__linux__)
#include <linux/serial.h>
#endif

namespace tvu {

#if defined(__linux__)

LowLatencyRequests LowLatencyRequestCodes() { return {TIOCGSERIAL, TIOCSSERIAL, ASYNC_LOW_LATENCY}; }

bool RequestLowLatency(int fd, const SerialIoctl& ioctl_call) {
  serial_struct s{};
  if (ioctl_call(fd, TIOCGSERIAL, &s) != 0) return false;
  if ((s.flags & ASYNC_LOW_LATENCY) != 0) return true;
  // The write hands back the whole structure, so the other settings stay as read.
  s.flags |= ASYNC_LOW_LATENCY;
  return ioctl_call(fd, TIOCSSERIAL, &s) == 0;
}

#else

// Only Linux has the request; elsewhere the adapter's own setting holds.
LowLatencyRequests LowLatencyRequestCodes() { return {}; }
bool RequestLowLatency(int, const SerialIoctl&) { return false; }

#endif

}  // namespace tvu
