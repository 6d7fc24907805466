#include "qt/station/qt_port_line.h"

#include <filesystem>
#include <set>

#include "serial/ports/port_map.h"
#include "serial/qt/qt_comm_driver.h"

namespace tvu::gui {

QtPortLine::QtPortLine(std::string device) : device_(std::move(device)) {}

QtPortLine::QtPortLine(const sim::UnitOptions& unit)
    : unit_(std::make_unique<sim::PtyUnit>(unit)), device_(unit_->SlavePath()) {}

std::unique_ptr<CommDriver> QtPortLine::MakeDriver() {
  auto driver = std::make_unique<QtCommDriver>();
  driver->SetPortOverride(ComNumber(), device_);
  return driver;
}

void QtPortLine::PowerCycle() {
  if (unit_) unit_->PowerCycle();
}

std::vector<PortName> NamePorts(const std::vector<std::string>& ports, std::string& error) {
  std::vector<PortName> named;
  std::set<std::string> devices, labels;
  for (const std::string& text : ports) {
    PortName p;
    const bool com = text.size() > 3 && (text.rfind("COM", 0) == 0 || text.rfind("com", 0) == 0) &&
                     text.find_first_not_of("0123456789", 3) == std::string::npos;
    if (com) {
      const int n = std::stoi(text.substr(3));
      p.device = n >= 1 && n <= 9 ? ResolveComPort(n).device : std::string();
      p.label = "COM" + std::to_string(n);
    } else {
      p.device = text;
      p.label = std::filesystem::path(text).filename().string();
    }
    if (p.device.empty() || p.label.empty()) {
      error = "'" + text + "' is no port: give COM1 to COM9 or a device path";
      return {};
    }
    if (!devices.insert(p.device).second) {
      error = "'" + text + "' is given twice: each port takes one unit at a time";
      return {};
    }
    const std::string base = p.label;
    for (int k = 2; !labels.insert(p.label).second; ++k) p.label = base + "-" + std::to_string(k);
    named.push_back(p);
  }
  return named;
}

}  // namespace tvu::gui
