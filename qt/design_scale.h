#pragma once
// The window is drawn from the controls' design places (pixels of the old 96 dpi screen). The view
// scales every place and font by one factor so that the whole design fills the window, centred,
// without changing the arrangement.
#include <QFont>
#include <QRect>

#include "ui/controls.h"

namespace tvu::gui {

// The design area: every control of the main window lies inside it.
inline constexpr int kDesignWidth = 762;
inline constexpr int kDesignHeight = 580;

class DesignScale {
 public:
  DesignScale() = default;
  explicit DesignScale(double factor) : factor_(factor) {}

  // The largest factor (not below 1) at which the design fits into `width` x `height`.
  static DesignScale ToFit(int width, int height);

  double factor() const { return factor_; }
  int Px(double design_px) const;
  QRect Map(const Place& p) const;

  // A model font at this scale. A positive design height is the character cell, as the old
  // toolkit measured it; a size in points set at run time wins over it.
  QFont FontFor(const Font& f) const;
  // The window's own font (Arial, 13 pixels), used for buttons, boxes and group titles.
  QFont WindowFont() const { return FontFor(Font{}); }

  friend bool operator==(const DesignScale&, const DesignScale&) = default;

 private:
  double factor_ = 1.0;
};

// The em size, in design pixels, of a model font (before scaling).
double EmPixels(const Font& f);

}  // namespace tvu::gui
