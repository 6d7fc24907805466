#pragma once
// A USB-serial adapter holds the bytes it receives until its latency timer runs out (16 ms on
// FTDI chips) or its packet fills; each short reply of the unit then waits that long. Linux lets
// a program ask the driver to hand bytes on at once: the serial line's low-latency flag
// (TIOCGSERIAL/TIOCSSERIAL, ASYNC_LOW_LATENCY). Drivers without the request (a pseudo-terminal,
// other systems) refuse it, which changes nothing: the port works as before.
#include <functional>

namespace tvu {

// The system call the request goes through: ioctl(fd, request, arg). Tests put their own.
using SerialIoctl = std::function<int(int fd, unsigned long request, void* arg)>;

// The requests of the low-latency flag, and the flag; 0 where the system has none.
struct LowLatencyRequests {
  unsigned long get = 0;
  unsigned long set = 0;
  int flag = 0;
};
LowLatencyRequests LowLatencyRequestCodes();

// Sets the low-latency flag of the open line `fd`; false when the driver refused (not an error).
bool RequestLowLatency(int fd, const SerialIoctl& ioctl_call);

}  // namespace tvu
