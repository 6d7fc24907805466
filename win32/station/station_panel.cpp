#include "win32/station/station_panel.h"

#include <algorithm>

namespace tvu::win32 {
namespace {

constexpr const wchar_t* kPanelClass = L"TVUflashStationPanel";

void RegisterPanelClass(WNDPROC proc) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kPanelClass;
  ::RegisterClassW(&wc);
}

}  // namespace

StationPanel::StationPanel(HWND parent, int index, bool focusable,
                           std::function<void(HDC, const RECT&, bool)> paint)
    : index_(index), focusable_(focusable), paint_(std::move(paint)) {
  RegisterPanelClass(Proc);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (focusable ? WS_TABSTOP : 0);
  hwnd_ = ::CreateWindowExW(focusable ? WS_EX_CONTROLPARENT : 0, kPanelClass, L"", style, 0, 0, 0, 0, parent, nullptr,
                            ::GetModuleHandleW(nullptr), this);
}

StationPanel::~StationPanel() {
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void StationPanel::MoveTo(const RECT& r) {
  if (::EqualRect(&r, &place_)) return;
  place_ = r;
  ::MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void StationPanel::Invalidate() { ::InvalidateRect(hwnd_, nullptr, FALSE); }

LRESULT CALLBACK StationPanel::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<StationPanel*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<StationPanel*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->Handle(msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT StationPanel::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  const HWND parent = ::GetParent(hwnd_);
  switch (msg) {
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd_, &ps);
      RECT r;
      ::GetClientRect(hwnd_, &r);
      HDC mem = ::CreateCompatibleDC(dc);
      HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
      HGDIOBJ old = ::SelectObject(mem, bitmap);
      paint_(mem, r, focused_);
      ::BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
      ::SelectObject(mem, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(mem);
      ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_GETDLGCODE: return focusable_ ? DLGC_WANTARROWS : 0;
    case WM_LBUTTONDOWN:
      if (focusable_) ::SetFocus(hwnd_);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focused_ = msg == WM_SETFOCUS;
      Invalidate();
      ::SendMessageW(parent, kPanelFocus, focused_ ? 1 : 0, index_);
      return 0;
    case WM_KEYDOWN:
      ::SendMessageW(parent, kPanelKey, wp, index_);
      return 0;
    case WM_COMMAND:
      // The tile's own buttons and field report to the station window.
      return ::SendMessageW(parent, msg, wp, lp);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return ::SendMessageW(parent, msg, wp, lp);
    default: break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace tvu::win32
