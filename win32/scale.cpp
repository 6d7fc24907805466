#include "win32/scale.h"

#include <algorithm>
#include <cmath>

#include "base/wide_text_win.h"

namespace tvu::win32 {
namespace {

constexpr double kEmPerCell = 0.86;                // Arial's em within its cell
constexpr double kPixelsPerPoint = 96.0 / 72.0;    // on the 96 dpi screen of the design

}  // namespace

double SystemDpiFactor() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

DesignScale DesignScale::ToFit(int width, int height, double minimum) {
  const double fx = static_cast<double>(width) / kDesignWidth;
  const double fy = static_cast<double>(height) / kDesignHeight;
  return DesignScale(std::max(minimum, std::min(fx, fy)));
}

int DesignScale::Px(double design_px) const { return static_cast<int>(std::lround(design_px * factor_)); }

RECT DesignScale::Map(const Place& p) const {
  // Right and bottom edges are scaled too, so that neighbours that touch in the design still touch.
  return RECT{Px(p.left), Px(p.top), Px(p.left + p.width), Px(p.top + p.height)};
}

double EmPixels(const Font& f) {
  if (f.size_pt > 0) return f.size_pt * kPixelsPerPoint;
  return f.height_px * kEmPerCell;
}

FontCache::~FontCache() {
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
}

HFONT FontCache::Get(const Font& f, const DesignScale& scale) {
  const int em = std::max(6, scale.Px(EmPixels(f)));
  const auto key = std::make_tuple(f.name, em, f.bold, f.italic);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  LOGFONTW lf{};
  lf.lfHeight = -em;  // negative: the em (character height), not the cell
  lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfPitchAndFamily = static_cast<BYTE>(f.name == "Courier New" ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS));
  lstrcpynW(lf.lfFaceName, WideText(f.name).c_str(), LF_FACESIZE);
  HFONT font = ::CreateFontIndirectW(&lf);
  fonts_[key] = font;
  return font;
}

}  // namespace tvu::win32
