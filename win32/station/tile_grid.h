#pragma once
// The tiles' grid: as many columns as give the largest tiles of a readable shape in the space
// there is (1 366 x 768 holds 32 ports).
namespace tvu::win32 {

struct TileGrid {
  int columns = 1;
  int rows = 1;
};

// `ports` tiles in `width` x `height` pixels.
TileGrid GridFor(int ports, int width, int height);

}  // namespace tvu::win32
