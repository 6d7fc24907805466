#pragma once
// The window is drawn from the controls' design places (pixels of the old 96 dpi screen). One
// factor scales every place and font: the system's DPI at least, and larger when the operator
// makes the window larger, so that the whole design fills it without changing the arrangement.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <map>
#include <tuple>

#include "ui/controls.h"

namespace tvu::win32 {

// The design area: every control of the main window lies inside it.
inline constexpr int kDesignWidth = 762;
inline constexpr int kDesignHeight = 580;

// The system's pixels per design pixel (1.0 at 96 dpi).
double SystemDpiFactor();

class DesignScale {
 public:
  DesignScale() = default;
  explicit DesignScale(double factor) : factor_(factor) {}

  // The largest factor (not below `minimum`) at which the design fits into width x height.
  static DesignScale ToFit(int width, int height, double minimum);

  double factor() const { return factor_; }
  int Px(double design_px) const;
  RECT Map(const Place& p) const;

  friend bool operator==(const DesignScale&, const DesignScale&) = default;

 private:
  double factor_ = 1.0;
};

// The em size, in design pixels, of a model font (before scaling): the old toolkit's positive
// height is the character cell, and a size in points set at run time wins over it.
double EmPixels(const Font& f);

// GDI fonts of model fonts at a scale, made once and kept for the life of the window.
class FontCache {
 public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  HFONT Get(const Font& f, const DesignScale& scale);
  // The window's own font (Arial, 13 pixels): buttons, boxes, group titles.
  HFONT Window(const DesignScale& scale) { return Get(Font{}, scale); }

 private:
  std::map<std::tuple<std::string, int, bool, bool>, HFONT> fonts_;
};

}  // namespace tvu::win32
