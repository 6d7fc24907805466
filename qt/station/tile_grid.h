#pragma once
// How a station's tiles share the window: the number of columns and rows that gives each tile
// the largest size at a tile's own proportions, so that 1 to 32 ports fit a 1366 x 768 screen.
#include <QRect>
#include <vector>

namespace tvu::gui {

struct TileGrid {
  int columns = 1;
  int rows = 1;
};

// A tile is about this much wider than high: room for its lines of text and its bar.
inline constexpr double kTileAspect = 1.5;

TileGrid GridFor(int tiles, int width, int height);
// The place of each tile in `area`, row by row, with `gap` pixels between tiles.
std::vector<QRect> TilePlaces(int tiles, const QRect& area, int gap);

}  // namespace tvu::gui
