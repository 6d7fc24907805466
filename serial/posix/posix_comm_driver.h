#pragma once
// The POSIX driver of the build without Qt: COMn is the port map's device (TVUFLASH_COMn, the
// ports file, /dev/ttyS(n-1)), opened non-blocking through termios; the program's loop polls its
// descriptor. An exclusive lock (flock) keeps a second program off the device: a device in use
// is IE_OPEN, one that is not there IE_HARDWARE, one the user may not use IE_DEFAULT.
#include "serial/host/host_comm_driver.h"
#include "serial/posix/serial_low_latency.h"

namespace tvu {

class PosixCommDriver final : public HostCommDriver {
 public:
  PosixCommDriver();
  ~PosixCommDriver() override;

  // The system call the line's low-latency request goes through (tests watch it).
  void SetSerialIoctl(SerialIoctl call) { ioctl_ = std::move(call); }
  // Whether the driver took the low-latency request at the last opening.
  bool LowLatency() const { return low_latency_; }
  // The device of the last opening ("/dev/ttyUSB0").
  const std::string& OpenedPath() const { return opened_path_; }

 protected:
  std::int16_t OpenSystemDevice(const std::string& device, std::uint16_t rx_queue, std::uint16_t tx_queue) override;
  PortProblem DescribeOpenFailure(const std::string& device, std::int16_t code) override;
  std::int16_t ConfigureDevice(const Dcb& dcb) override;
  void CloseDevice() override;
  void PurgeDevice(int queue) override;
  long ReadDevice(std::uint8_t* buf, std::size_t max) override;
  long WriteDevice(const std::uint8_t* buf, std::size_t n) override;
  bool ServiceDevice() override;
  bool OutputDrained() override;
  void DeviceStatus(std::uint16_t& errors, std::size_t& in_queue, std::size_t& out_queue) override;
  void DeviceWaitObjects(std::vector<WaitObject>& objects, bool unsent, bool draining,
                                 std::chrono::milliseconds& at_most) override;

 private:
  int fd_ = -1;
  int open_errno_ = 0;        // what the failed opening said
  bool held_elsewhere_ = false;  // the device's lock is another opening's
  SerialIoctl ioctl_;
  bool low_latency_ = false;
  std::string opened_path_;
};

}  // namespace tvu
