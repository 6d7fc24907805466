#pragma once
// Painting a tile and the figures strip with GDI. Fonts follow the tile's height, so that 4
// tiles read from two metres and 32 still fit their lines.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32/station/figures_look.h"
#include "win32/station/tile_look.h"

namespace tvu::win32 {

COLORREF ToneColour(TileTone tone);

// GDI fonts by pixel height and weight, made once and kept for the window's life.
class StationFonts {
 public:
  StationFonts() = default;
  ~StationFonts();
  StationFonts(const StationFonts&) = delete;
  StationFonts& operator=(const StationFonts&) = delete;
  HFONT Get(int pixels, bool bold);

 private:
  std::map<std::pair<int, bool>, HFONT> fonts_;
};

// Where a tile's rows lie in its rectangle: the paint and the window's own controls (the stop
// button, the serial field) agree on them.
struct TileRows {
  RECT top, phase, bar, band, reason, counts;
  int small_font = 12;
  int big_font = 24;
};
TileRows RowsOf(const RECT& tile);

void PaintTile(HDC dc, const RECT& r, const TileLook& t, bool focused, StationFonts& fonts);

// The header line ("Line 3 — demo-firmware.h86, SHA-256 1a2b…") over the figure cells.
void PaintFigures(HDC dc, const RECT& r, const std::string& header, const std::vector<FigureCell>& cells,
                  StationFonts& fonts);

}  // namespace tvu::win32
