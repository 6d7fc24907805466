#pragma once
// A virtual unit on a pseudo-terminal, driven by the Qt event loop of the thread that creates it.
//
// The program opens SlavePath() as its serial port. A pty passes bytes at once and at any speed,
// so the unit reads the speed the program set on the slave (the master sees the slave's line
// settings) for every read and every Advance; pacing and garbling are the unit's. A slave
// descriptor stays open here for the unit's lifetime, so the master never reads EIO while the
// program has the port closed.
//
// Needs a running QCoreApplication event loop (a QSocketNotifier on the master and a timer of a
// few milliseconds that moves the unit's clock on by the real time elapsed).
#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/unit_options.h"
#include "sim/virtual_unit.h"

class QSocketNotifier;
class QTimer;

namespace tvu::sim {

class PtyUnit {
 public:
  // Creates the pseudo-terminal and powers the unit up; throws std::runtime_error when no pty
  // can be made.
  explicit PtyUnit(UnitOptions options = {});
  // The pty leads to `far_end` in place of the virtual unit (a captured session replayed); it
  // must outlive this object.
  explicit PtyUnit(LineEnd& far_end);
  ~PtyUnit();
  PtyUnit(const PtyUnit&) = delete;
  PtyUnit& operator=(const PtyUnit&) = delete;

  // The device the program opens, e.g. /dev/pts/7.
  const std::string& SlavePath() const { return slave_path_; }

  // The line speed the program's side of the pty is set to now (0 if unknown).
  std::uint32_t ProgramBaud() const;

  // The operator switches the unit off and on.
  void PowerCycle();

  VirtualUnit& unit() { return unit_; }
  const VirtualUnit& unit() const { return unit_; }

 private:
  void Pump();        // moves the unit's clock to now and writes what it sent
  void ReadMaster();  // takes what the program wrote
  void Flush();       // writes pending output to the master
  LineEnd& end() { return far_end_ != nullptr ? *far_end_ : unit_; }

  VirtualUnit unit_;
  LineEnd* far_end_ = nullptr;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::string slave_path_;
  QElapsedTimer clock_;
  double last_ms_ = 0;
  std::vector<std::uint8_t> pending_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> timer_;
};

// Line speed of a termios speed code (B9600 -> 9600), 0 for one it does not know.
std::uint32_t BaudOfSpeed(unsigned long speed_code);

}  // namespace tvu::sim
