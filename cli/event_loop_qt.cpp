// The command line's loop on Qt: QSerialPort's notifications arrive through Qt's event loop, and
// a precise QTimer gives the tick.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "cli/event_loop.h"

namespace tvu {

struct EventLoopOwner::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QCoreApplication app;
};

EventLoopOwner::EventLoopOwner(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
EventLoopOwner::~EventLoopOwner() = default;

void ProcessPendingEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void RunTicks(std::chrono::milliseconds period, const std::function<bool()>& tick) {
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(period);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!tick()) loop.quit();
  });
  timer.start();
  loop.exec();
}

}  // namespace tvu
