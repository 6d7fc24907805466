#pragma once
// The virtual unit's end of a pseudo-terminal, with no event loop of its own: whoever hosts it
// (the Qt loop of the window, a thread of its own, tvuflash-sim's poll loop) calls ReadMaster()
// when the master is readable and Pump() every few milliseconds.
//
// The program opens SlavePath() as its serial port. A pty passes bytes at once and at any speed,
// so the unit reads the speed the program set on the slave (the master sees the slave's line
// settings) for every read and every Advance; pacing and garbling are the unit's. A slave
// descriptor stays open here for the unit's lifetime, so the master never reads EIO while the
// program has the port closed.
#include <chrono>
#include <ctime>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/adapter_latency.h"
#include "sim/line_end.h"
#include "sim/unit_options.h"
#include "sim/virtual_unit.h"

namespace tvu::sim {

class PtyLine {
 public:
  // How often the host calls Pump(), at the latest.
  static constexpr int kTickMs = 2;

  // Creates the pseudo-terminal and powers the unit up; throws std::runtime_error when no pty
  // can be made.
  explicit PtyLine(UnitOptions options = {});
  // The pty leads to `far_end` in place of the virtual unit (a captured session replayed); it
  // must outlive this object.
  explicit PtyLine(LineEnd& far_end);
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // The device the program opens, e.g. /dev/pts/7.
  const std::string& SlavePath() const { return slave_path_; }
  // The master, non-blocking; readable when the program has written.
  int MasterFd() const { return master_fd_; }

  // The line speed the program's side of the pty is set to now (0 if unknown).
  std::uint32_t ProgramBaud() const;

  // The operator switches the unit off and on.
  void PowerCycle();

  void Pump();        // moves the unit's clock to now and writes what it sent
  void ReadMaster();  // takes what the program wrote

  // For a host with a loop of its own: the ticks come on a fixed grid of kTickMs, as a timer's
  // would, however often the master wakes the loop in between. TickIn() is how long the loop may
  // wait (as a timespec for ppoll); Tick() pumps when a tick is due.
  timespec TickIn() const;
  void Tick();

  VirtualUnit& unit() { return unit_; }
  const VirtualUnit& unit() const { return unit_; }

 private:
  void Flush();  // writes pending output to the master
  LineEnd& end() { return far_end_ != nullptr ? *far_end_ : unit_; }

  VirtualUnit unit_;
  LineEnd* far_end_ = nullptr;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::string slave_path_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double last_ms_ = 0;
  std::chrono::steady_clock::time_point next_tick_ = start_;
  std::vector<std::uint8_t> pending_;
  AdapterLatency adapter_;  // between the unit and the pty, as a USB adapter would be
};

// Line speed of a termios speed code (B9600 -> 9600), 0 for one it does not know.
std::uint32_t BaudOfSpeed(unsigned long speed_code);

}  // namespace tvu::sim
