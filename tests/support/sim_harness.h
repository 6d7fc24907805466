#pragma once
// Deterministic simulation: the window logic, the test driver and the virtual unit in one
// process. Every tick first moves the unit's virtual time on by 50 ms and delivers what reached
// the program (the window's process-messages step), so runs are repeatable and as fast as the
// CPU allows.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "serial/test_comm_driver.h"
#include "sim/virtual_unit.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {

// A firmware image and the Intel HEX file that describes it.
struct Firmware {
  std::vector<std::uint8_t> image;   // 4 MiB, erased 0xFF where no record writes
  int records = 0;                   // non-erased 128-byte records: the blocks of the upload
};

// Writes a .h86 of `blocks` non-erased 128-byte records (16-byte data records, 04 records where
// the address passes 64 KiB), placed from `seed`, and returns the image it describes.
Firmware WriteHexFirmware(const std::string& path, int blocks, std::uint32_t seed);

class SimulatedRun {
 public:
  explicit SimulatedRun(sim::UnitOptions unit_options = {}, bool connect_unit = true);

  // "&Software Upload", the port states, "Choose File" and the conversion: true when the run
  // panel offers "Start &Upload".
  bool PrepareUpload(const std::string& input, std::uint16_t baud = 38400);
  // "Start &Upload" and ticks until the run ends (or `tick_limit`). Returns the ticks taken.
  int Upload(int tick_limit = 2'000'000);
  // Ticks until the run is idle.
  int TicksUntilIdle(int tick_limit);

  // The factory run: "Factory Bootstrap Upload" and the port states; true when the jumper
  // instructions offer "&Proceed".
  bool PrepareFactory();
  // "&Proceed" and ticks until the run ends (or `tick_limit`). Returns the ticks taken.
  int Factory(int tick_limit = 200'000);

  // The run's outcome says the unit holds the firmware.
  bool Succeeded() const;
  // The run ended in a failure, and the outcome's failure text is on the screen.
  bool FailureShown() const;

  TempDir dir;
  TestCommDriver driver;
  ManualClock clock;
  std::unique_ptr<TForm1> form;
  sim::VirtualUnit unit;
  std::vector<std::string> errors;
  std::uint32_t max_baud_seen_after_thank_you = 0;

 private:
  void Deliver();
  std::string choice_;
  bool connect_unit_;
};

}  // namespace tvu::testing
