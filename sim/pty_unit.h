#pragma once
// A virtual unit on a pseudo-terminal, driven by the Qt event loop of the thread that creates it
// (the window's --simulate and its tests): a QSocketNotifier on the master and a timer of a few
// milliseconds that moves the unit's clock on by the real time elapsed. The line itself is
// PtyLine's; the command line and tvuflash-sim host the same line without Qt (sim/unit_thread.h).
#include <cstdint>
#include <memory>
#include <string>

#include "sim/pty_line.h"

class QSocketNotifier;
class QTimer;

namespace tvu::sim {

class PtyUnit {
 public:
  // Creates the pseudo-terminal and powers the unit up; throws std::runtime_error when no pty
  // can be made.
  explicit PtyUnit(UnitOptions options = {});
  ~PtyUnit();
  PtyUnit(const PtyUnit&) = delete;
  PtyUnit& operator=(const PtyUnit&) = delete;

  // The device the program opens, e.g. /dev/pts/7.
  const std::string& SlavePath() const { return line_->SlavePath(); }

  // The line speed the program's side of the pty is set to now (0 if unknown).
  std::uint32_t ProgramBaud() const { return line_->ProgramBaud(); }

  // The operator switches the unit off and on.
  void PowerCycle() { line_->PowerCycle(); }

  // The line drops once (PtyLine::Relink); the callbacks run on this thread's loop.
  void SetRelink(PtyLine::Relink relink);

  VirtualUnit& unit() { return line_->unit(); }
  const VirtualUnit& unit() const { return line_->unit(); }

 private:
  std::unique_ptr<PtyLine> line_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<QTimer> timer_;
  void WatchMaster();
  void ArmTimer();  // the next tick or byte time, whichever is first
};

}  // namespace tvu::sim
