/*
 * Draws station tiles and the strip of figures into a device context that the caller supplies.
 * PaintTile asks RowsOf for the layout, takes its fonts from the StationFonts cache, and then
 * paints from back to front: face, label row, bar, band, remaining text and finally the frame.
 * PaintFigures shares the same fill and text helpers but works out its own cells. The only state
 * that outlives a call here is the font cache, which owns its handles.
 */
#include "win32/station/tile_paint.h"

#include <algorithm>

#include "base/wide_text_win.h"

namespace tvu::win32 {
namespace {

constexpr COLORREF kAmber = RGB(240, 165, 0);
constexpr COLORREF kTileFace = RGB(250, 250, 250);
constexpr COLORREF kText = RGB(20, 20, 20);

// FillRect leaves out the right and bottom edges, so a rectangle of zero width, such as the bar at
// permille 0, paints nothing.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(dc, &r, b);
  ::DeleteObject(b);
}

// Font, colour and background mode stay set in the DC afterwards, so each call sets all three. The
// transparent mode keeps the fill beneath visible, which is why fills come first. DT_VCENTER works
// only together with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as it is.
void Text(HDC dc, const std::string& s, RECT r, HFONT font, COLORREF colour, UINT format) {
  ::SelectObject(dc, font);
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  const std::wstring w = WideText(s);
  ::DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, format | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

RECT Row(const RECT& r, int top, int height, int pad) {
  return RECT{r.left + pad, top, r.right - pad, top + height};
}

}  // namespace

COLORREF ToneColour(TileTone tone) {
  switch (tone) {
    case TileTone::Pass: return RGB(0, 150, 60);
    case TileTone::Fail: return RGB(205, 25, 25);
    case TileTone::Working: return RGB(25, 90, 205);
    case TileTone::Waiting: return RGB(135, 135, 135);
    case TileTone::CheckCable: return kAmber;
  }
  return RGB(135, 135, 135);
}

// The cache owns the fonts: callers of Get must not delete a handle, nor use it once this object
// is gone.
StationFonts::~StationFonts() {
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
}

// A first request inserts a null handle and then creates the font in place through the reference.
// If creation fails the entry stays null, so the next call tries again. The negative height asks
// for character height rather than cell height, without the internal leading.
HFONT StationFonts::Get(int pixels, bool bold) {
  auto& font = fonts_[{pixels, bold}];
  if (font == nullptr) {
    font = ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  }
  return font;
}

TileRows RowsOf(const RECT& tile) {
  const int h = tile.bottom - tile.top;
  TileRows rows;
  // Five lines of small text and the band in what is left; the band's word as large as it fits.
  rows.small_font = std::clamp(h / 13, 10, 22);
  const int line = rows.small_font + rows.small_font / 2 + 2, pad = std::max(3, h / 40);
  const int band = std::max(12, h - 5 * line - 3 * pad);
  rows.big_font = std::clamp(std::min(h / 5, band - 6), 10, 72);
  int y = tile.top + pad;
  rows.top = Row(tile, y, line, pad);
  y += line;
  rows.phase = Row(tile, y, line, pad);
  y += line;
  rows.bar = Row(tile, y, line, pad);
  y += line + pad;
  rows.band = Row(tile, y, band, pad);
  y += band;
  rows.reason = Row(tile, y, line, pad);
  y += line;
  rows.counts = Row(tile, y, line, pad);
  return rows;
}

void PaintTile(HDC dc, const RECT& r, const TileLook& t, bool focused, StationFonts& fonts) {
  const TileRows rows = RowsOf(r);
  HFONT small = fonts.Get(rows.small_font, false), bold = fonts.Get(rows.small_font, true);
  Fill(dc, r, kTileFace);
  // A port flagged for its cable says so on its label row as well.
  if (t.check_cable) Fill(dc, RECT{r.left, rows.top.top - 2, r.right, rows.top.bottom}, kAmber);
  Text(dc, t.label, rows.top, bold, kText, DT_LEFT | DT_VCENTER);
  RECT unit = rows.top;
  unit.left += (rows.top.right - rows.top.left) * 2 / 5;
  Text(dc, t.unit, unit, small, kText, DT_LEFT | DT_VCENTER);
  Text(dc, t.phase, rows.phase, small, kText, DT_LEFT | DT_VCENTER);
  // The progress bar with its block n of m and rate over it.
  RECT bar = rows.bar;
  Fill(dc, bar, RGB(225, 225, 225));
  RECT done = bar;
  // Permille 395 on a bar 200 pixels wide fills 79 of them.
  done.right = bar.left + static_cast<LONG>((bar.right - bar.left) * static_cast<long long>(t.permille) / 1000);
  Fill(dc, done, RGB(150, 185, 235));
  Text(dc, t.progress, bar, small, kText, DT_CENTER | DT_VCENTER);
  Fill(dc, rows.band, ToneColour(t.tone));
  // Amber is too light for white letters, so that band alone takes the dark text.
  Text(dc, t.big, rows.band, fonts.Get(rows.big_font, true),
       t.tone == TileTone::CheckCable ? kText : RGB(255, 255, 255), DT_CENTER | DT_VCENTER);
  Text(dc, t.reason, rows.reason, small, ToneColour(TileTone::Fail), DT_LEFT | DT_VCENTER);
  Text(dc, t.counts, rows.counts, small, kText, DT_LEFT | DT_VCENTER);
  // The focused tile: a dark frame (the keys act on it).
  HBRUSH frame = ::CreateSolidBrush(focused ? RGB(0, 0, 0) : RGB(190, 190, 190));
  // Each pass draws a frame one pixel wide and moves inwards, on a copy of the rectangle. Coming
  // last, the frame lies over the fills that reach the tile's edge.
  RECT edge = r;
  for (int i = 0; i < (focused ? 3 : 1); ++i) {
    ::FrameRect(dc, &edge, frame);
    ::InflateRect(&edge, -1, -1);
  }
  ::DeleteObject(frame);
}

void PaintFigures(HDC dc, const RECT& r, const std::string& header, const std::vector<FigureCell>& cells,
                  StationFonts& fonts) {
  Fill(dc, r, ::GetSysColor(COLOR_BTNFACE));
  const int h = r.bottom - r.top;
  // The header takes the top third. With a strip 90 high, line is 30 and the header font 20; a
  // cell is 57 high, split into a caption of 19 (font 14) and a value of 38 (font 25).
  const int line = h / 3;
  Text(dc, header, RECT{r.left + 6, r.top, r.right - 6, r.top + line}, fonts.Get(std::max(11, line * 2 / 3), true), kText,
       DT_LEFT | DT_VCENTER);
  // Without cells only the header is shown, and the division by their number is avoided.
  if (cells.empty()) return;
  // Rounded down, so the remainder stays as background at the right: 1000 pixels for 7 cells gives
  // 142 each and leaves 6.
  const int w = (r.right - r.left) / static_cast<int>(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    RECT cell{r.left + static_cast<LONG>(i) * w + 3, r.top + line, r.left + static_cast<LONG>(i + 1) * w - 3, r.bottom - 3};
    Fill(dc, cell, cells[i].warn ? kAmber : RGB(255, 255, 255));
    RECT caption = cell, value = cell;
    caption.bottom = caption.top + (cell.bottom - cell.top) / 3;
    value.top = caption.bottom;
    Text(dc, cells[i].caption, caption, fonts.Get(std::max<int>(10, (caption.bottom - caption.top) * 3 / 4), false), kText,
         DT_CENTER | DT_VCENTER);
    Text(dc, cells[i].value, value, fonts.Get(std::max<int>(12, (value.bottom - value.top) * 2 / 3), true), kText,
         DT_CENTER | DT_VCENTER);
  }
}

}  // namespace tvu::win32
