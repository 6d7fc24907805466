#include "sim/pty_unit.h"

#include <QSocketNotifier>
#include <QTimer>

namespace tvu::sim {

void PtyUnit::WatchMaster() {
  notifier_ = std::make_unique<QSocketNotifier>(line_->MasterFd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    line_->ReadMaster();
    ArmTimer();  // what was read may be answered before the timer's shot
  });
}

void PtyUnit::SetRelink(PtyLine::Relink relink) {
  // The caller's callbacks are set aside, then called from the wrappers below; either may be
  // empty.
  auto dropped = std::move(relink.dropped);
  auto relinked = std::move(relink.relinked);
  relink.dropped = [this, dropped] {
    // The drop may come from the notifier's own signal: it goes once control is back in the loop.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    if (dropped) dropped();
  };
  relink.relinked = [this, relinked](const std::string& device) {
    WatchMaster();
    if (relinked) relinked(device);
  };
  line_->SetRelink(std::move(relink));
}

PtyUnit::PtyUnit(UnitOptions options) : line_(std::make_unique<PtyLine>(std::move(options))) {
  WatchMaster();
  // One shot at a time, to the next tick or the next byte's time, whichever is first.
  timer_ = std::make_unique<QTimer>();
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setSingleShot(true);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    line_->Tick();
    ArmTimer();
  });
  ArmTimer();
}

void PtyUnit::ArmTimer() {
  if (!timer_) return;
  const timespec wait = line_->TickIn();
  timer_->start(static_cast<int>(wait.tv_sec * 1000 + wait.tv_nsec / 1000000));
}

PtyUnit::~PtyUnit() {
  // Both watchers call into line_, so they go while it still exists.
  timer_.reset();
  notifier_.reset();
}

}  // namespace tvu::sim
