#pragma once
// Deterministic simulation: the window logic, the test driver and the virtual unit in one
// process. Every tick first moves the unit's virtual time on by 50 ms and delivers what reached
// the program (the window's process-messages step), so runs are repeatable and as fast as the
// CPU allows. Delivered every millisecond instead, what reaches the program comes between ticks
// too, as a real port's notifications do; fast transfer acts on it there.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "tests/support/test_comm_driver.h"
#include "session/run_limits.h"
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

// Random faults for a unit that is sent `blocks` blocks: corrupted blocks and lost answers (one
// or a fraction), erase errors, a failed upload, an unknown answer, a silent application, a
// wrong flash checksum, with or without pacing. The same generator state gives the same faults.
sim::UnitOptions RandomFaults(std::mt19937& rng, int blocks);

struct SimMode {
  bool fast_transfer = false;  // the window's fast transfer (implies every_ms)
  bool every_ms = false;       // deliver what arrived every millisecond, not once per tick
  double tick_ms = 50;         // the timer's period (the station's --tick-ms); whole milliseconds
  RunLimits limits{};          // the command line's --give-up-after, --max-resends, --reconnect-within
};

// A line that goes away while a block is on it and comes back, as a USB adapter that drops off
// the bus and returns. `cut` is asked for each block the program writes: a count of bytes that
// still reach the unit before the line goes, or nothing to leave that block whole.
struct LineDrop {
  std::function<std::optional<std::size_t>(int block_write, const std::uint8_t* block)> cut;
  double gap_ms = 30;
  sim::VirtualUnit* back_on = nullptr;  // another unit behind the line when it is back; null: the same
};

class SimulatedRun {
 public:
  explicit SimulatedRun(sim::UnitOptions unit_options = {}, bool connect_unit = true, SimMode mode = {});

  // "&Software Upload", the port states, "Choose File" and the conversion: true when the run
  // panel offers "Start &Upload".
  bool PrepareUpload(const std::string& input, std::uint16_t baud = 38400);
  // "Start &Upload" and ticks until the run ends (or `tick_limit`). Returns the ticks taken.
  int Upload(int tick_limit = 2'000'000);
  // Ticks until the run is idle.
  int TicksUntilIdle(int tick_limit);
  // The clocks move on by `ms` with no run going (the operator reading the panel).
  void LetTimePass(double ms) { Pass(ms); }

  // The factory run: "Factory Bootstrap Upload" and the port states; true when the jumper
  // instructions offer "&Proceed".
  bool PrepareFactory();
  // "&Proceed" and ticks until the run ends (or `tick_limit`). Returns the ticks taken.
  int Factory(int tick_limit = 200'000);

  // Drops the line once, as `drop` says.
  void DropLine(LineDrop drop);
  // Whether the line dropped, and how many bytes of the cut block reached the unit.
  bool line_dropped() const { return dropped_; }
  std::size_t bytes_before_drop() const { return bytes_before_drop_; }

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
  // Moves the unit's and the window's clocks on by `ms` and delivers what reached the program.
  void Pass(double ms);
  void Deliver();
  void Write(const std::uint8_t* data, std::size_t n);
  std::string choice_;
  sim::VirtualUnit* far_end_ = &unit;  // the unit the line leads to
  std::optional<LineDrop> drop_;
  int block_writes_ = 0;
  std::size_t block_pos_ = 0;              // bytes of the block being written, 0 between blocks
  std::optional<std::size_t> cut_at_;      // where the block being written is cut
  bool dropped_ = false;
  bool line_down_ = false;
  double back_at_ = 0;  // virtual seconds
  std::size_t bytes_before_drop_ = 0;
  bool connect_unit_;
  bool every_ms_;
  double tick_ms_;
};

}  // namespace tvu::testing
