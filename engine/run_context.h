#pragma once
// What the states work with: the line (run variables, serial port, capture log, observer), the
// display they tell what the operator should see, the clock and the window operations the engine
// calls. The window logic (TForm1) owns them all; the link routines see only the line.
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "firmware/unit_images.h"
#include "link/line.h"
#include "session/run_limits.h"
#include "session/run_display.h"

namespace tvu {

struct RunContext : Line {
  RunContext(RunVars& vars, RunDisplay& run_display, TSerial& serial, CaptureLog& log, Clock& run_clock,
             std::function<void()> save_port_settings = {})
      : Line{vars, serial, log}, display(run_display), clock(run_clock), SavePortSettings(std::move(save_port_settings)) {}

  RunDisplay& display;
  Clock& clock;
  // The port the operator chose, as written in the port box (a COM number); read when the port
  // is opened.
  std::string chosen_port = "1";

  // What the operator is offered, as the states and handlers left it (Start Upload as its button
  // stands, whether or not the run panel is shown), and whether the run panel is shown.
  Offers offers = [] {
    Offers o;
    o.start_upload = true;  // the window's design has the button up in the hidden run panel
    return o;
  }();
  bool run_panel = false;
  // Changes what is offered and tells the display.
  template <typename Change>
  void Offer(Change change) {
    change(offers);
    display.Offered(offers);
  }
  void ShowRunPanel(bool shown) {
    run_panel = shown;
    display.RunPanel(shown);
  }
  // What the operator can click now: Start Upload only in a shown run panel.
  Offers Offered() const {
    Offers o = offers;
    o.start_upload = o.start_upload && run_panel;
    return o;
  }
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
