/*
 * Asks a tty driver to pass received bytes on at once, and reads the adapter's latency timer.
 * RequestLowLatency and the function LowLatencyDriver returns are the two ends of the same pair of
 * requests, so one can run against the other. Outside Linux the request is refused without a call,
 * while the timer is still looked up through FindSerialDevice.
 */
#include "serial/posix/serial_low_latency.h"

#include <cerrno>
#include <charconv>
#include <sys/ioctl.h>

#include "serial/ports/serial_device_info.h"
#if defined(__linux__)
#include <linux/serial.h>
#endif

namespace tvu {

#if defined(__linux__)

LowLatencyRequests LowLatencyRequestCodes() { return {TIOCGSERIAL, TIOCSSERIAL, ASYNC_LOW_LATENCY}; }

SerialIoctl LowLatencyDriver(std::function<bool()> take) {
  return [take = std::move(take)](int, unsigned long request, void* arg) {
    auto* s = static_cast<serial_struct*>(arg);
    if (request == TIOCGSERIAL) {
      *s = serial_struct{};
      return 0;
    }
    if (request == TIOCSSERIAL && (s->flags & ASYNC_LOW_LATENCY) != 0) {
      if (take()) return 0;
      errno = EINVAL;
      return -1;
    }
    errno = ENOTTY;
    return -1;
  };
}

bool RequestLowLatency(int fd, const SerialIoctl& ioctl_call) {
  serial_struct s{};
  // Read first and written back with one flag added, since TIOCSSERIAL takes the other fields of
  // the structure too.
  if (ioctl_call(fd, TIOCGSERIAL, &s) != 0) return false;
  if ((s.flags & ASYNC_LOW_LATENCY) != 0) return true;
  s.flags |= ASYNC_LOW_LATENCY;
  return ioctl_call(fd, TIOCSSERIAL, &s) == 0;
}

#else

SerialIoctl LowLatencyDriver(std::function<bool()>) {
  return [](int, unsigned long, void*) {
    errno = ENOTTY;
    return -1;
  };
}

// Only Linux has the request; elsewhere the adapter's own setting holds.
LowLatencyRequests LowLatencyRequestCodes() { return {}; }
bool RequestLowLatency(int, const SerialIoctl&) { return false; }

#endif

std::optional<int> ReadLatencyTimerMs(const std::string& device, const std::string& root) {
  const std::optional<SerialDeviceInfo> info = FindSerialDevice(device, root);
  if (!info || info->latency_timer.empty()) return std::nullopt;
  int ms = 0;
  const std::string& text = info->latency_timer;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // The whole text must be a number that fits: "16" gives 16, "16ms" gives nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return ms;
}

}  // namespace tvu
