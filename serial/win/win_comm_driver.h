#pragma once
// The Windows driver: COMn is the system's \\.\COMn (an override may name another device, such as
// \\.\COM12). The line settings become the system's DCB; the queue sizes go to SetupComm; reads
// take what waits (the count the status read reports, time-outs that return at once); the
// program's loop looks at the port every few milliseconds. Error codes: a port that is not there
// is IE_HARDWARE, one in use by another program (or that the user may not use) IE_OPEN.
#include <memory>

#include "serial/host/host_comm_driver.h"
#include "serial/win/open_problem.h"

namespace tvu {

class WinCommDriver final : public HostCommDriver {
 public:
  WinCommDriver();
  ~WinCommDriver() override;

  // Why the last opening failed (kind None after one that worked).
  const WinOpenProblem& LastOpenProblem() const { return problem_; }
  std::vector<std::string> OpenProblemLines() const override { return WinOpenProblemLines(problem_); }

 protected:
  std::int16_t OpenSystemDevice(const std::string& device, std::uint16_t rx_queue, std::uint16_t tx_queue) override;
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
  struct Port;  // the system's handles (windows.h stays out of this header)
  std::unique_ptr<Port> port_;
  WinOpenProblem problem_;
};

// The path CreateFile opens for a device of the port map: "COM5" -> "\\.\COM5"; a path that
// already starts with "\\" is kept.
std::string WindowsDevicePath(const std::string& device);

}  // namespace tvu
