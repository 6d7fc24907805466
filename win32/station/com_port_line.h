#pragma once
// A station port's line on Windows: the system's COMn, over a driver of its own. COM10 and
// above are reached through the port box's COM1, the device named for that driver only.
#include <memory>
#include <string>

#include "station/port_line.h"

namespace tvu::win32 {

class ComPortLine final : public PortLine {
 public:
  explicit ComPortLine(int com_number) : number_(com_number) {}
  std::unique_ptr<CommDriver> MakeDriver() override;
  int ComNumber() const override { return number_ <= 9 ? number_ : 1; }
  std::string Device() const override { return "COM" + std::to_string(number_); }

 private:
  int number_;
};

// "COM12" (any case) -> 12; 0 for a text that is no COM port.
int ComNumberOf(const std::string& name);

}  // namespace tvu::win32
