#include "qt/design_scale.h"

#include <algorithm>
#include <cmath>

namespace tvu::gui {
namespace {

// The old toolkit's positive font height is the cell (ascent + descent); Arial's em is about
// 86 % of its cell.
constexpr double kEmPerCell = 0.86;
// Points on the 96 dpi screen the design was made for.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace

DesignScale DesignScale::ToFit(int width, int height) {
  const double fx = static_cast<double>(width) / kDesignWidth;
  const double fy = static_cast<double>(height) / kDesignHeight;
  return DesignScale(std::max(1.0, std::min(fx, fy)));
}

int DesignScale::Px(double design_px) const { return static_cast<int>(std::lround(design_px * factor_)); }

QRect DesignScale::Map(const Place& p) const {
  const int left = Px(p.left);
  const int top = Px(p.top);
  // Right and bottom edges are scaled too, so that neighbours that touch in the design still touch.
  return QRect(left, top, Px(p.left + p.width) - left, Px(p.top + p.height) - top);
}

double EmPixels(const Font& f) {
  if (f.size_pt > 0) return f.size_pt * kPixelsPerPoint;
  return f.height_px * kEmPerCell;
}

QFont DesignScale::FontFor(const Font& f) const {
  QFont font(QString::fromStdString(f.name));
  font.setStyleHint(f.name == "Courier New" ? QFont::TypeWriter : QFont::SansSerif);
  font.setPixelSize(std::max(6, Px(EmPixels(f))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  return font;
}

}  // namespace tvu::gui
