#pragma once
// The line a station's port talks over, as the front end makes it: a driver of its own for the
// port, the COM number the window's port box is set to, the device it reaches (for the unit's
// record), and the unit at the far end that the operator switches off and on between units.
#include <memory>
#include <string>

#include "serial/comm_driver.h"

namespace tvu {

class PortLine {
 public:
  virtual ~PortLine() = default;
  // A new driver for this port; each port has its own.
  virtual std::unique_ptr<CommDriver> MakeDriver() = 0;
  // The entry of the window's port box (1..9) the driver answers to.
  virtual int ComNumber() const = 0;
  // The device the port reaches: its path, or the one its COM number stands for.
  virtual std::string Device() const = 0;
  // The operator takes the finished unit off and connects the next one; a real unit needs
  // nothing of the program for that.
  virtual void PowerCycle() {}
};

}  // namespace tvu
