#include "win32/station/tile_grid.h"

#include <algorithm>

namespace tvu::win32 {

TileGrid GridFor(int ports, int width, int height) {
  TileGrid best;
  if (ports <= 0 || width <= 0 || height <= 0) return best;
  // A tile's lines want it about 1.4 times as wide as it is high; the scale that shape fits at
  // in a cell is what a layout is worth.
  constexpr double kAspect = 1.4;
  double best_scale = -1;
  for (int columns = 1; columns <= ports; ++columns) {
    const int rows = (ports + columns - 1) / columns;
    const double cell_w = static_cast<double>(width) / columns, cell_h = static_cast<double>(height) / rows;
    const double scale = std::min(cell_w / kAspect, cell_h);
    if (scale > best_scale) {
      best_scale = scale;
      best = TileGrid{columns, rows};
    }
  }
  return best;
}

}  // namespace tvu::win32
