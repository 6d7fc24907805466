#pragma once
// A virtual unit on a pseudo-terminal, on a thread of its own: for a program without an event
// loop the unit could share (the command line's --simulate, one per station port). The thread
// waits on the master and wakes on the grid of PtyLine::kTickMs to move the unit's clock on.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sim/pty_line.h"

namespace tvu::sim {

class UnitThread {
 public:
  // Creates the pseudo-terminal, powers the unit up and starts its thread; throws
  // std::runtime_error when no pty (or no thread) can be made.
  explicit UnitThread(UnitOptions options = {});
  // Stops the thread (within a tick); the pty goes with it.
  ~UnitThread();
  UnitThread(const UnitThread&) = delete;
  UnitThread& operator=(const UnitThread&) = delete;

  const std::string& SlavePath() const { return line_.SlavePath(); }

  // The operator switches the unit off and on.
  void PowerCycle();

  // The line drops once (PtyLine::Relink); its callbacks run on the unit's thread.
  void SetRelink(PtyLine::Relink relink);

  // The program's low-latency request to the adapter in front of the unit (PtyLine).
  bool RequestLowLatency();
  double AdapterLatencyMs();

  // Runs `look` on the unit while its thread stands still.
  void WithUnit(const std::function<void(VirtualUnit&)>& look);

 private:
  void Run();

  PtyLine line_;
  std::mutex mutex_;
  std::atomic<bool> stop_{false};  // seen on the next tick at the latest
  std::thread thread_;
};

}  // namespace tvu::sim
