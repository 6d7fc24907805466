#pragma once
// A station port's line as the command line chooses it (a --port, or a virtual unit of
// --simulate in the process), over the platform's own driver.
#include "cli/line_choice.h"
#include "station/port_line.h"

namespace tvu {

class ChosenPortLine : public PortLine {
 public:
  std::unique_ptr<CommDriver> MakeDriver() override;
  int ComNumber() const override;
  std::string Device() const override;
  void PowerCycle() override;

  LineChoice choice;
};

}  // namespace tvu
