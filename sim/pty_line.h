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
#include <functional>
#include <optional>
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
  // The master, non-blocking; readable when the program has written. -1 while the line is down
  // (a poll skips it).
  int MasterFd() const { return master_fd_; }

  // A line that drops once, as a USB adapter falls off the bus: when the unit has received its
  // n-th block, the pseudo-terminal is closed (the program's port reads an I/O error) and after
  // `gap_ms` a new one is made. The unit goes on as it was: its boot block keeps waiting for its
  // block, and what it says or is sent in the gap is lost. `dropped` is called just before the
  // pty closes, `relinked` with the new device once it is there (the host moves its link name).
  // A replayed session drops the line where its log has it (LineEnd::TakeLineDrop), with the
  // same two calls; `after_block` and `gap_ms` are the virtual unit's.
  struct Relink {
    int after_block = 0;  // 0: the line never drops
    // With cut_bytes, the line drops in the middle of the next block instead, once this many of
    // its bytes have reached the unit (the rest is lost with the line).
    std::size_t cut_bytes = 0;
    double gap_ms = 2000;
    std::function<void()> dropped;
    std::function<void(const std::string& device)> relinked;
  };
  void SetRelink(Relink relink) { relink_ = std::move(relink); }
  bool LineDown() const { return master_fd_ < 0; }

  // The line speed the program's side of the pty is set to now (0 if unknown).
  std::uint32_t ProgramBaud() const;

  // The operator switches the unit off and on.
  void PowerCycle();

  // The program's low-latency request to the adapter's driver (a pty carries no serial ioctl, so
  // a host in the program's own process passes it on); false when refused.
  bool RequestLowLatency() { return adapter_.RequestLowLatency(); }
  // The adapter's latency timer now, in ms (0: no adapter).
  double AdapterLatencyMs() const { return adapter_.latency_ms(); }

  void Pump();        // moves the unit's clock to now and writes what it sent
  void ReadMaster();  // takes what the program wrote

  // For a host with a loop of its own: the ticks come on a fixed grid of kTickMs, as a timer's
  // would, however often the master wakes the loop in between, and besides at the exact time the
  // unit's next byte reaches the program (or the adapter hands its bytes on), so no byte waits for
  // the grid. TickIn() is how long the loop may wait (as a timespec for ppoll); Tick() pumps when a
  // tick or a byte is due.
  timespec TickIn() const;
  void Tick();

  VirtualUnit& unit() { return unit_; }
  const VirtualUnit& unit() const { return unit_; }

 private:
  void Flush();  // writes pending output to the master
  void PlanNextDue();  // when the far end's or the adapter's next byte is due
  void OpenPty();
  void ClosePty();
  void RelinkIfDue(std::chrono::steady_clock::time_point now);
  std::optional<double> DropDue();  // the gap of a drop due now, in ms
  void AwaitProgramOpen(std::chrono::steady_clock::time_point now);
  void ProgramOpened();
  LineEnd& end() { return far_end_ != nullptr ? *far_end_ : unit_; }

  VirtualUnit unit_;
  LineEnd* far_end_ = nullptr;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::string slave_path_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double last_ms_ = 0;
  std::chrono::steady_clock::time_point next_tick_ = start_;
  std::chrono::steady_clock::time_point next_due_ = std::chrono::steady_clock::time_point::max();
  std::vector<std::uint8_t> pending_;
  AdapterLatency adapter_;  // between the unit and the pty, as a USB adapter would be
  Relink relink_;
  bool relinked_ = false;  // the line has dropped (once)
  std::size_t cut_seen_ = 0;  // bytes of the block being cut that reached the unit
  std::chrono::steady_clock::time_point relink_at_{};
  std::uint32_t last_baud_ = 0;  // the program's speed before the line dropped
  // After a replayed drop: the program has not opened the new device yet (packet mode is on).
  static constexpr int kProgramOpenWaitMs = 1000;
  // A replayed drop that is due: the line goes once the program has read what came before it.
  static constexpr int kProgramReadWaitMs = 1000;
  std::optional<double> drop_gap_;
  std::chrono::steady_clock::time_point drop_due_at_{};
  bool awaiting_open_ = false;
  std::chrono::steady_clock::time_point open_at_latest_{};
};

// Line speed of a termios speed code (B9600 -> 9600), 0 for one it does not know.
std::uint32_t BaudOfSpeed(unsigned long speed_code);

}  // namespace tvu::sim
