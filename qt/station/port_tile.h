#pragma once
// One port of the station on the screen: its label and unit number, the phase in words, the
// transfer's bar (block n of m and the rate), the last result as a large coloured word, the
// port's units ok and failed, and after a failure the reason in one line. A tile can stop its
// own port, and when the line takes serial numbers it has the field a scanner types into.
#include <QFrame>
#include <QString>
#include <functional>
#include <string>

#include "qt/station/tile_tone.h"
#include "station/station_port.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tvu::gui {

class PortTile final : public QFrame {
 public:
  explicit PortTile(QWidget* parent = nullptr);

  // Draws the port as it is now.
  void Show(const PortStatus& port);
  // The unit's result line as the command line words it ("Result: timeout: ..."); shown while
  // the tile is red, i.e. until the next unit answers on the port.
  void SetWhy(const std::string& result_line);
  // The serial number field (shown only when the line asks for serials).
  void ShowSerialField(bool shown);
  // Fonts follow the tile's height.
  void FitFonts();

  // The operator asked to stop this port.
  std::function<void()> on_stop;
  // A serial number was entered (the scanner's Enter); the field is emptied.
  std::function<void(const std::string&)> on_serial;

  TileTone tone() const { return tone_; }
  QLabel* title() const { return title_; }
  QLabel* phase() const { return phase_; }
  QProgressBar* bar() const { return bar_; }
  QLabel* result() const { return result_; }
  QLabel* counts() const { return counts_; }
  QLabel* why() const { return why_; }
  QPushButton* stop() const { return stop_; }
  QLineEdit* serial() const { return serial_; }
  // The serial number taken for the next unit, shown under the field ("" before one).
  QLabel* serial_taken() const { return serial_taken_; }
  void SetSerialTaken(const std::string& serial);
  // The tile where F8 and the scanner act: a dark outline inside its frame.
  void SetFocused(bool focused);
  bool focused() const { return focused_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QLabel* title_;
  QLabel* phase_;
  QProgressBar* bar_;
  QLabel* result_;
  QLabel* counts_;
  QLabel* why_;
  QPushButton* stop_;
  QLineEdit* serial_;
  QLabel* serial_taken_;
  TileTone tone_ = TileTone::Waiting;
  bool in_progress_ = false;
  bool focused_ = false;
};

}  // namespace tvu::gui
