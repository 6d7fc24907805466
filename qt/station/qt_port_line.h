#pragma once
// A station port's line in the Qt window: a QSerialPort driver of its own whose COM1 is the
// port's device, and for a virtual unit the unit itself on a pseudo-terminal of this process,
// switched off and on between units as the operator would.
#include <memory>
#include <string>

#include "sim/pty_unit.h"
#include "station/port_line.h"

namespace tvu::gui {

class QtPortLine final : public PortLine {
 public:
  // `device`: the path or COMn name the port opens.
  explicit QtPortLine(std::string device);
  // A virtual unit with these options; its pseudo-terminal is the device.
  explicit QtPortLine(const sim::UnitOptions& unit);

  std::unique_ptr<CommDriver> MakeDriver() override;
  int ComNumber() const override { return 1; }
  std::string Device() const override { return device_; }
  void PowerCycle() override;

  sim::PtyUnit* unit() const { return unit_.get(); }

 private:
  std::unique_ptr<sim::PtyUnit> unit_;
  std::string device_;
};

// The label of each port ("COM3", "ttyUSB0"; two the same told apart as "ttyUSB0-2") and the
// device it opens. An empty list and `error` for a text that names no port or a port twice.
struct PortName {
  std::string label;
  std::string device;
};
std::vector<PortName> NamePorts(const std::vector<std::string>& ports, std::string& error);

}  // namespace tvu::gui
