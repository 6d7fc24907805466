#pragma once
// A child window the station window paints itself: a tile or the figures strip. Painting goes
// through a bitmap of the panel's size and onto the screen in one copy, so that the 50 ms tick
// never shows a half-drawn tile. Keys and clicks it does not take go to the station window.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>

namespace tvu::win32 {

// Sent to the parent for a key the panel got: WPARAM the virtual key, LPARAM the panel's index.
inline constexpr UINT kPanelKey = WM_APP + 40;
// Sent to the parent when a panel got or lost the focus: WPARAM 1 got / 0 lost, LPARAM the index.
inline constexpr UINT kPanelFocus = WM_APP + 41;

class StationPanel {
 public:
  // `focusable`: a tile, which takes the focus (Tab, a click) and the arrow keys.
  StationPanel(HWND parent, int index, bool focusable, std::function<void(HDC, const RECT&, bool focused)> paint);
  ~StationPanel();
  StationPanel(const StationPanel&) = delete;
  StationPanel& operator=(const StationPanel&) = delete;

  HWND hwnd() const { return hwnd_; }
  int index() const { return index_; }
  bool focused() const { return focused_; }
  void MoveTo(const RECT& r);
  // Paints again at the next WM_PAINT.
  void Invalidate();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  int index_;
  bool focusable_;
  bool focused_ = false;
  std::function<void(HDC, const RECT&, bool)> paint_;
  RECT place_{-1, -1, -1, -1};
};

}  // namespace tvu::win32
