#pragma once
// What the states work with: the line (run variables, serial port, capture log, observer) and
// the window's control models, which the states set as the form's own logic did, the clock and
// the window operations the engine calls. The window (TForm1) owns them all. This is the one
// place below the window logic that knows the control models; the link routines see only the
// line.
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "firmware/unit_images.h"
#include "link/line.h"
#include "session/run_limits.h"
#include "ui/form1_controls.h"

namespace tvu {

struct RunContext : Line {
  RunContext(RunVars& vars, Form1Controls& controls, TSerial& serial, CaptureLog& log, Clock& run_clock,
             std::function<void()> save_port_settings = {})
      : Line{vars, serial, log}, ui(controls), clock(run_clock), SavePortSettings(std::move(save_port_settings)) {}

  Form1Controls& ui;
  Clock& clock;
  // Window operations the engine calls but that belong to the window (remembered port).
  std::function<void()> SavePortSettings;
  // How the port reports name the line: empty for "Com N" (the window's COM ports); the command
  // line names a device it was given by its path, which it reaches through COM1 of the port map.
  std::string port_name = {};

  // "Com 3", or the device path the command line was given.
  std::string PortLabel() const {
    return port_name.empty() ? "Com " + std::to_string(Serial1.Port()) : port_name;
  }
  // Limits on the block transfer (none unless the front end sets them).
  RunLimits limits{};
  // The boot block image the factory run sends line by line, as the program carries it.
  const std::vector<std::string>* boot_lines = &firmware::BootBlockLines();
  // The flash code image the factory run converts and uploads; null or empty: the edition's own.
  const std::vector<std::string>* flash_code = nullptr;
  const std::vector<std::string>& FlashCodeLines() const {
    if (flash_code != nullptr && !flash_code->empty()) return *flash_code;
    return v.ConverterEdition ? firmware::FlashCodeConverterLines() : firmware::FlashCodeModemLines();
  }
};

}  // namespace tvu
