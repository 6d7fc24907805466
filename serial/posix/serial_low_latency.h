#pragma once
// A USB-serial adapter holds the bytes it receives until its latency timer runs out (16 ms on
// FTDI chips) or its packet fills; each short reply of the unit then waits that long. Linux lets
// a program ask the driver to hand bytes on at once: the serial line's low-latency flag
// (TIOCGSERIAL/TIOCSSERIAL, ASYNC_LOW_LATENCY). Drivers without the request (a pseudo-terminal,
// other systems) refuse it, which changes nothing: the port works as before.
#include <functional>
#include <optional>
#include <string>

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

// A driver that knows the low-latency flag alone, as a modelled adapter behind a pseudo-terminal
// has it: reading the line's flags gives none set; setting the flag calls `take`, and the driver
// refuses (EINVAL) when it returns false. Any other request fails as a pty's does (ENOTTY).
SerialIoctl LowLatencyDriver(std::function<bool()> take);

// The adapter's latency timer in ms as its driver shows it for `device` (Linux: the tty's
// latency_timer under `root`); nullopt where it cannot be read.
std::optional<int> ReadLatencyTimerMs(const std::string& device, const std::string& root = "/");

}  // namespace tvu
