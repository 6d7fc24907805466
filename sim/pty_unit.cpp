#include "sim/pty_unit.h"

#include <QSocketNotifier>
#include <QTimer>

namespace tvu::sim {

PtyUnit::PtyUnit(UnitOptions options) : line_(std::make_unique<PtyLine>(std::move(options))) {
  notifier_ = std::make_unique<QSocketNotifier>(line_->MasterFd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { line_->ReadMaster(); });
  timer_ = std::make_unique<QTimer>();
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { line_->Pump(); });
  timer_->start(PtyLine::kTickMs);
}

PtyUnit::~PtyUnit() {
  timer_.reset();
  notifier_.reset();
}

}  // namespace tvu::sim
