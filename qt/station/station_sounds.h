#pragma once
// The short sounds of a station: one beep when a unit passes, three quick beeps when one fails,
// from the system's own bell (no sound library). Off when the line's set-up says so.
#include <QObject>
#include <functional>

namespace tvu::gui {

class StationSounds final : public QObject {
 public:
  explicit StationSounds(QObject* parent = nullptr);

  void Pass();
  void Fail();

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  // Rings the bell once (QApplication::beep); tests listen here.
  std::function<void()> bell;

 private:
  void Ring(int times);
  bool enabled_ = true;
};

}  // namespace tvu::gui
