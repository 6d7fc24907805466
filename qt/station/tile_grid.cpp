#include "qt/station/tile_grid.h"

#include <algorithm>

namespace tvu::gui {

TileGrid GridFor(int tiles, int width, int height) {
  TileGrid best;
  double best_size = -1;
  const int n = std::max(1, tiles);
  for (int columns = 1; columns <= n; ++columns) {
    const int rows = (n + columns - 1) / columns;
    // The tile's height when its proportions are kept inside its cell.
    const double cell_w = static_cast<double>(width) / columns, cell_h = static_cast<double>(height) / rows;
    const double size = std::min(cell_w / kTileAspect, cell_h);
    if (size > best_size + 0.5) {
      best_size = size;
      best = {columns, rows};
    }
  }
  return best;
}

std::vector<QRect> TilePlaces(int tiles, const QRect& area, int gap) {
  std::vector<QRect> places;
  if (tiles <= 0) return places;
  const TileGrid g = GridFor(tiles, area.width(), area.height());
  const int w = (area.width() - gap * (g.columns - 1)) / g.columns;
  const int h = (area.height() - gap * (g.rows - 1)) / g.rows;
  for (int i = 0; i < tiles; ++i) {
    const int c = i % g.columns, r = i / g.columns;
    places.emplace_back(area.x() + c * (w + gap), area.y() + r * (h + gap), w, h);
  }
  return places;
}

}  // namespace tvu::gui
