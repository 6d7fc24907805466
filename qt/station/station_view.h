#pragma once
// The station window: a header (which line, image and digest it runs), the station's figures,
// Start and Stop, and a tile per port in a grid that fits the screen. The view shows what it is
// given and hands every action on; the station itself runs behind it (station_window.h).
//
// Keys: F5 starts, Shift+F5 stops the station, F8 stops the focused tile's port, Alt+arrows
// move between tiles, F9 switches the sounds, Ctrl+O opens a profile, Ctrl+Q closes. A scanner
// types into the focused tile's serial field and ends with Enter.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/station/figures_strip.h"
#include "qt/station/port_tile.h"
#include "qt/station/station_sounds.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tvu::gui {

class StationView final : public QWidget {
 public:
  explicit StationView(QWidget* parent = nullptr);
  ~StationView() override;

  // A tile for each port, in this order.
  void SetPorts(const std::vector<std::string>& labels);
  // "Line 3 — demo-firmware.h86, SHA-256 1a2b…".
  void SetHeader(const std::string& text);
  // Production mode: no profile chooser and no option that changes the run; only start, stop
  // and the serial fields.
  void SetLocked(bool locked);
  bool locked() const { return locked_; }
  // The serial fields, when the line takes each unit's serial number.
  void SetSerialsWanted(bool wanted);
  // The station runs: Start is off, Stop on (and the other way round).
  void SetRunning(bool running);
  bool running() const { return running_; }
  // The baud and fast-transfer choices (open window only).
  void SetRunChoices(int baud, bool fast);
  int baud() const;
  bool fast() const;

  void ShowPort(std::size_t index, const PortStatus& port);
  // A unit ended on the port: its result line, and the sound of a pass or a fail.
  void UnitEnded(std::size_t index, bool passed, const std::string& result_line);
  void ShowFigures(const FigureValues& v);
  // A line of what the station says (a port lost, a record not written), under the tiles.
  void Note(const std::string& text);

  std::function<void()> on_start;
  std::function<void()> on_stop;
  std::function<void(std::size_t port)> on_stop_port;
  std::function<void(std::size_t port, const std::string& serial)> on_serial;
  // The open window's profile chooser picked this file.
  std::function<void(const std::string& path)> on_open_profile;
  // Asks a Yes/No question; tests replace it.
  std::function<bool(const std::string& question)> question_box;
  // The window is closed: everything still running is stopped.
  std::function<void()> on_closed;

  StationSounds& sounds() { return sounds_; }
  PortTile* tile(std::size_t index) const { return index < tiles_.size() ? tiles_[index] : nullptr; }
  std::size_t tile_count() const { return tiles_.size(); }
  FiguresStrip* figures() const { return figures_; }
  QLabel* header() const { return header_; }
  QLabel* notes() const { return notes_; }
  QPushButton* start_button() const { return start_; }
  QPushButton* stop_button() const { return stop_; }
  QPushButton* profile_button() const { return profile_; }
  QComboBox* baud_box() const { return baud_; }
  QCheckBox* fast_box() const { return fast_; }
  QCheckBox* sound_box() const { return sound_; }
  // The tile that has the focus (or holds it in its serial field); -1: none.
  int FocusedTile() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void LayoutTiles();
  void MoveFocus(int columns_step, int rows_step);
  void StopFocusedPort();
  void ChooseProfile();

  QLabel* header_;
  FiguresStrip* figures_;
  QPushButton* start_;
  QPushButton* stop_;
  QPushButton* profile_;
  QComboBox* baud_;
  QCheckBox* fast_;
  QCheckBox* sound_;
  QWidget* controls_;
  QWidget* grid_;
  QLabel* notes_;
  std::vector<PortTile*> tiles_;
  QMetaObject::Connection focus_watch_;
  StationSounds sounds_;
  bool locked_ = false;
  bool running_ = false;
  bool serials_ = false;
};

}  // namespace tvu::gui
