#pragma once
// The station view on Windows: a tile per port in a grid, the station's figures above them, and
// Start / Stop. A 50 ms timer ticks the station; after each tick only the tiles and figures that
// changed are painted again, and no control the operator is using is set anew.
//
// Keys: F5 starts, F6 stops the station, F8 stops the focused tile's port, Tab and the arrow
// keys move between tiles, Ctrl+O opens another profile (not in production mode); a scanner
// types a serial number into the focused tile's field and ends it with Enter.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32/station/figures_look.h"
#include "win32/station/station_panel.h"
#include "win32/station/station_source.h"
#include "win32/station/tile_look.h"
#include "win32/station/tile_paint.h"

namespace tvu::win32 {

inline constexpr const wchar_t* kStationClass = L"TVUflashStation";

// The window's commands, from its buttons and its keys.
enum StationCommand : int {
  kStationStart = 1001,
  kStationStop = 1002,
  kStationStopPort = 1003,
  kStationOpen = 1004,
  kStationFirstTileStop = 2000,    // + the tile's index
  kStationFirstSerial = 3000,      // + the tile's index
};

class StationWindow {
 public:
  // `source` is the station to show; `production`: only start, stop and scan.
  StationWindow(std::unique_ptr<StationSource> source, bool production);
  ~StationWindow();
  StationWindow(const StationWindow&) = delete;
  StationWindow& operator=(const StationWindow&) = delete;

  void Show(int show_command);
  HWND hwnd() const { return hwnd_; }
  bool running() const { return running_; }
  StationSource& source() { return *source_; }

  // Opens another station (the chooser's profile; nullptr when the operator chose none, or with
  // the reason in `error`); unset: none can be opened here.
  std::function<std::unique_ptr<StationSource>(HWND owner, std::string& error)> open_other;
  // The same station anew, for a Start after every port is done (nullptr with the reason).
  std::function<std::unique_ptr<StationSource>(std::string& error)> reload;
  // Whether the window's end ends the message loop (the program).
  bool quit_on_destroy = true;

 private:
  struct Tile {
    std::unique_ptr<StationPanel> panel;
    HWND stop = nullptr;
    HWND serial = nullptr;
    TileLook shown;
    bool painted = false;
    int stop_enabled = -1;
    int serial_shown = -1;
    int ok = 0, failed = 0;  // the counts the last sound was for
  };
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void MakeTiles();
  void Layout();
  void Render();
  void Command(int id);
  void Start();
  void Stop();
  void StopPort(std::size_t port);
  void OpenOther();
  void UseSource(std::unique_ptr<StationSource> source);
  void HandSerial(std::size_t port);
  void MoveFocus(int from, int key);
  bool Close();
  int FocusedTile() const;
  std::string HeaderText() const;
  void SetEnabled(HWND w, int& shown, bool enabled);
  void ShowTitle();

  std::unique_ptr<StationSource> source_;
  bool production_;
  HWND hwnd_ = nullptr;
  HWND start_ = nullptr, stop_ = nullptr, open_ = nullptr;
  int start_enabled_ = -1, stop_enabled_ = -1;
  HACCEL keys_ = nullptr;
  std::unique_ptr<StationPanel> figures_;
  std::vector<FigureCell> shown_cells_;
  std::vector<Tile> tiles_;
  int columns_ = 1;
  StationFonts fonts_;
  HFONT button_font_ = nullptr;
  bool running_ = false;
  bool started_ = false;   // this station ran: a new Start loads it anew
  bool ticking_ = false;   // a tick is under way: commands wait for its end
  std::vector<int> deferred_;
};

}  // namespace tvu::win32
