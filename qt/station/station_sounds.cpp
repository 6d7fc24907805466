#include "qt/station/station_sounds.h"

#include <QApplication>
#include <QTimer>

namespace tvu::gui {
namespace {

// Far enough apart that three beeps are heard as three, not as one long one.
constexpr int kFailBeepGapMs = 180;

}  // namespace

StationSounds::StationSounds(QObject* parent) : QObject(parent), bell([] { QApplication::beep(); }) {}

void StationSounds::Pass() { Ring(1); }

void StationSounds::Fail() { Ring(3); }

void StationSounds::Ring(int times) {
  if (!enabled_) return;
  bell();
  for (int i = 1; i < times; ++i) {
    QTimer::singleShot(i * kFailBeepGapMs, this, [this] {
      if (enabled_ && bell) bell();
    });
  }
}

}  // namespace tvu::gui
