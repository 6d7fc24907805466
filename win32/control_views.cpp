/*
 * Copies the control models into Win32 child windows and carries the operator's input back to the
 * models or handlers. ViewSet makes the windows and passes rendering, commands and colour requests
 * on to the views. A view remembers what its window was last given (the shown_ fields) and mostly
 * writes only what differs. While a view writes, it sets rendering_, so that notifications its own
 * writes cause are not taken for input. RegisterViewClasses() has to run before Create(), since
 * the gauge and logo windows use the classes it registers, and Create() before the first Render().
 */
#include "win32/control_views.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "base/wide_text_win.h"

namespace tvu::win32 {
namespace {

constexpr const wchar_t* kGaugeClass = L"TVUflashGauge";
constexpr const wchar_t* kLogoClass = L"TVUflashLogo";

COLORREF Ref(const Rgb& c) { return RGB(c.r, c.g, c.b); }

// The models hold UTF-8; the windows take UTF-16, so every name outside the code page shows.
std::string WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  // The length leaves out the terminating null, so the buffer is one longer and is cut back after
  // the copy.
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return Utf8Text(s);
}

void PaintGauge(HWND hwnd, HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  // The pointer is stored only after the window has been made; a paint before that finds null and
  // draws an empty bar.
  auto* view = reinterpret_cast<GaugeView*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const double fraction = view != nullptr ? view->Fraction() : 0.0;
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
  RECT filled = r;
  // The cast cuts the fraction off: a bar 201 px wide that is half full is filled for 100 px.
  filled.right = r.left + static_cast<LONG>((r.right - r.left) * fraction);
  ::FillRect(dc, &filled, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  wchar_t text[16];
  ::GetWindowTextW(hwnd, text, 16);
  HGDIOBJ old_font = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  // The percentage reads in both halves: light over the filled part, dark over the rest.
  for (int part = 0; part < 2; ++part) {
    RECT clip = r;
    if (part == 0) clip.right = filled.right; else clip.left = filled.right;
    // IntersectClipRect can only narrow the clip region. Without the restore, the second half
    // would be cut down to its overlap with the first, and its text would not appear.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    ::SetTextColor(dc, ::GetSysColor(part == 0 ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::RestoreDC(dc, saved);
  }
  ::SelectObject(dc, old_font);
}

// The maker's wordmark: a signal wave on a dark blue tile, a yellow bar, then the name.
void PaintLogo(HWND hwnd, HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  // The drawing is laid out 361 units wide and scaled by the width alone: in a window 722 px wide
  // f is 2, so px(14) gives 28. Adding 0.5 rounds to the nearest pixel.
  const double f = (r.right - r.left) / 361.0;
  auto px = [f](double v) { return static_cast<int>(v * f + 0.5); };
  const COLORREF blue = RGB(0x1c, 0x46, 0x77), yellow = RGB(0xf2, 0xc8, 0x4b);
  HBRUSH blue_brush = ::CreateSolidBrush(blue), yellow_brush = ::CreateSolidBrush(yellow);
  // RoundRect outlines with the current pen, so the null pen leaves plain filled shapes. The old
  // pen and brush are kept to be selected back, since GDI objects must be out of the device
  // context before they are deleted.
  HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  HGDIOBJ old_brush = ::SelectObject(dc, blue_brush);
  ::RoundRect(dc, px(14), px(14), px(74), px(74), px(20), px(20));
  ::SelectObject(dc, yellow_brush);
  ::RoundRect(dc, px(22), px(62), px(66), px(66), px(4), px(4));
  ::RoundRect(dc, px(90), px(68), px(346), px(72), px(4), px(4));
  LOGBRUSH white{BS_SOLID, RGB(255, 255, 255), 0};
  // In a very small window px(4) becomes 0; the pen is kept at least one pixel wide.
  HPEN wave = ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                             static_cast<DWORD>(std::max(1, px(4))), &white, 0, nullptr);
  ::SelectObject(dc, wave);
  const int wave_points[][2] = {{8, 34}, {16, 34}, {21, 20}, {28, 48}, {35, 14}, {41, 40}, {45, 34}, {52, 34}};
  POINT points[8];
  // The wave is given relative to the tile, whose corner lies at 14, 14: the first point (8, 34)
  // becomes (22, 48) before scaling.
  for (int i = 0; i < 8; ++i) points[i] = POINT{px(14 + wave_points[i][0]), px(14 + wave_points[i][1])};
  ::Polyline(dc, points, 8);
  ::SelectObject(dc, old_pen);
  ::SelectObject(dc, old_brush);
  ::DeleteObject(wave);
  ::DeleteObject(blue_brush);
  ::DeleteObject(yellow_brush);
  // A negative height asks for the character height without the internal leading, not for the cell
  // height.
  HFONT font = ::CreateFontW(-px(50), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Arial");
  HGDIOBJ old_font = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, blue);
  ::SetTextCharacterExtra(dc, px(2));
  ::SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  ::TextOutW(dc, px(88), px(60), L"Tarvine", 7);
  ::SelectObject(dc, old_font);
  ::DeleteObject(font);
}

// Window procedure shared by the gauge and the logo; they are told apart by class name, and only
// when painting.
LRESULT CALLBACK PaintedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Reports the background as erased: both painters fill the whole client area themselves, and
    // erasing first would make it flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      // The default procedure stores the text first, so that the repaint requested after it reads
      // the new percentage.
      const LRESULT result = ::DefWindowProcW(hwnd, msg, wp, lp);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    // The default window procedure keeps no font, so the handle is held in a window property,
    // where WM_GETFONT and PaintGauge find it. The window does not own the font.
    case WM_SETFONT:
      ::SetPropW(hwnd, L"font", reinterpret_cast<HANDLE>(wp));
      // The low word of lp is the sender's request to redraw at once.
      if (LOWORD(lp)) ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(::GetPropW(hwnd, L"font"));
    // A window has to remove its own properties before it is gone; this is the last message it
    // gets. The default handling still follows.
    case WM_NCDESTROY: ::RemovePropW(hwnd, L"font"); break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
      HDC dc = ::BeginPaint(hwnd, &ps);
      wchar_t cls[32];
      ::GetClassNameW(hwnd, cls, 32);
      if (lstrcmpiW(cls, kGaugeClass) == 0) PaintGauge(hwnd, dc); else PaintLogo(hwnd, dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterViewClasses() {
  // Later calls return at once, since registering the same class name twice in a process fails.
  static bool registered = false;
  if (registered) return;
  registered = true;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&icc);
  for (const wchar_t* name : {kGaugeClass, kLogoClass}) {
    // The background brush stays null, as PaintedProc does no erasing.
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintedProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    ::RegisterClassW(&wc);
  }
}

// --- ControlView ---

ControlView::~ControlView() {
  // Destroying the form's window destroys its children too, so the handle may be dead by the time
  // the view goes.
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

Place ControlView::FormPlace() const {
  // Adds the places up to the outermost parent: a control at 8, 20 in a box at 100, 50 gives 108,
  // 70. Width and height stay the control's own.
  Place p = control_.place;
  for (const ControlView* up = parent_; up != nullptr; up = up->parent_) {
    p.left += up->control_.place.left;
    p.top += up->control_.place.top;
  }
  return p;
}

void ControlView::Make(HWND owner, int id, const wchar_t* window_class, DWORD style, DWORD ex_style) {
  // The window starts hidden and with no size; the first Render() places and shows it. For a child
  // window the menu argument carries the control id.
  hwnd_ = ::CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, owner,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

bool ControlView::RenderPlace(const DesignScale& scale, POINT origin, bool rescaled, int extra_height) {
  // Only the design place is scaled; the origin and extra_height are added as window pixels.
  RECT r = scale.Map(FormPlace());
  ::OffsetRect(&r, origin.x, origin.y);
  r.bottom += extra_height;
  return PlaceAt(r, rescaled);
}

bool ControlView::PlaceAt(const RECT& r, bool force) {
  // shown_rect_ starts at -1 on every side, so a first real place counts as a move.
  if (!force && ::EqualRect(&r, &shown_rect_)) return false;
  shown_rect_ = r;
  rendering_ = true;
  ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  rendering_ = false;
  return true;
}

void ControlView::RenderFont(HFONT font) {
  if (font == shown_font_) return;
  shown_font_ = font;
  rendering_ = true;
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  rendering_ = false;
}

void ControlView::RenderVisibility() {
  // shown_visible_ starts at -1, which equals neither state, so the first call always reaches the
  // window. SW_SHOWNA shows it without activating it.
  const int visible = Shown() ? 1 : 0;
  if (visible == shown_visible_) return;
  shown_visible_ = visible;
  ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void ControlView::RenderText(const std::string& text) {
  // text_set_ tells "never written" from "written as empty", so a first empty text still goes
  // through.
  if (text_set_ && text == shown_text_) return;
  text_set_ = true;
  shown_text_ = text;
  rendering_ = true;
  ::SetWindowTextW(hwnd_, WideText(text).c_str());
  rendering_ = false;
}

// --- LabelView ---

namespace {
// Centred and right-aligned labels keep a style that wraps, whatever word_wrap says; only
// left-aligned ones can be held to one line.
DWORD LabelStyle(const TLabel& l) {
  DWORD style = l.align == Align::Center ? SS_CENTER : l.align == Align::Right ? SS_RIGHT : SS_LEFT;
  // A one-line label is cut with an ellipsis instead of wrapping onto a line it has no room for.
  if (!l.word_wrap && l.align == Align::Left) style = SS_LEFTNOWORDWRAP;
  // SS_NOTIFY makes the static control report clicks to its parent.
  return style | SS_NOTIFY;
}
}  // namespace

void LabelView::Create(HWND owner, int id) {
  // The path ellipsis is kept out of shown_style_. Its bits lie outside SS_TYPEMASK, so a style
  // change in Render() leaves them in the window.
  shown_style_ = LabelStyle(model_);
  Make(owner, id, L"STATIC", shown_style_ | (path_ellipsis_ ? SS_PATHELLIPSIS : 0));
}

void LabelView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  HFONT font = fonts.Get(model_.font, scale);
  if (model_.place.width == 0 || model_.place.height == 0) {
    // As wide as the text in the label's font, one line high.
    HDC dc = ::GetDC(hwnd_);
    // A fresh device context holds the system font, so the label's own is selected for measuring
    // and the old one put back before release.
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    const std::wstring caption = WideText(model_.caption);
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd_, dc);
    RECT r = scale.Map(FormPlace());
    ::OffsetRect(&r, origin.x, origin.y);
    // Two pixels of slack beyond the measured text. The limit is in design pixels and has to be
    // scaled before the two are compared.
    long width = size.cx + 2;
    if (auto_width_limit_ > 0) width = std::min<long>(width, scale.Px(auto_width_limit_));
    r.right = r.left + width;
    r.bottom = r.top + tm.tmHeight;
    PlaceAt(r, rescaled);
  } else {
    RECT r = scale.Map(FormPlace());
    ::OffsetRect(&r, origin.x, origin.y);
    // Left, centred and right styles all wrap; SS_LEFTNOWORDWRAP is the one that does not need
    // measuring here.
    const DWORD wraps = LabelStyle(model_) & SS_TYPEMASK;
    if (wraps != SS_LEFTNOWORDWRAP && !model_.caption.empty()) {
      // A message longer than its line wraps onto as many lines as it needs, over what lies
      // below (the panel under a status line is empty once a run has ended), instead of losing
      // its end.
      HDC dc = ::GetDC(hwnd_);
      HGDIOBJ old = ::SelectObject(dc, font);
      // Only the width is given: DT_CALCRECT draws nothing and sets the bottom to the height
      // needed. A label 20 px high whose text needs 45 px becomes 45 px high.
      RECT need{0, 0, r.right - r.left, 0};
      const std::wstring caption = WideText(model_.caption);
      ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &need, DT_CALCRECT | DT_WORDBREAK);
      ::SelectObject(dc, old);
      ::ReleaseDC(hwnd_, dc);
      const bool taller = need.bottom > r.bottom - r.top;
      if (taller) r.bottom = r.top + need.bottom;
      // The label is raised over its neighbours only on a render that changes its place, not each
      // time.
      if (PlaceAt(r, rescaled) && taller) {
        ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
    } else {
      PlaceAt(r, rescaled);
    }
  }
  RenderFont(font);
  const DWORD style = LabelStyle(model_);
  if (style != shown_style_) {
    shown_style_ = style;
    // Only the type bits are exchanged; visibility, child and ellipsis bits must survive. Setting
    // the style does not redraw the window, hence the repaint.
    const LONG_PTR old = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
    ::SetWindowLongPtrW(hwnd_, GWL_STYLE, (old & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | style);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
  RenderText(model_.caption);
  if (!colour_set_ || !(model_.font.color == shown_colour_)) {
    // A colour change alone changes no window property: the label is drawn again.
    colour_set_ = true;
    shown_colour_ = model_.font.color;
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
  RenderVisibility();
}

// The system owns the brushes GetSysColorBrush returns, so they must not be deleted.
HBRUSH LabelView::Colour(HDC dc) {
  ::SetTextColor(dc, Ref(model_.font.color));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  return ::GetSysColorBrush(COLOR_BTNFACE);
}

// --- ButtonView ---

void ButtonView::Create(HWND owner, int id) { Make(owner, id, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP); }

void ButtonView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  RenderPlace(scale, origin, rescaled);
  RenderFont(fonts.Window(scale));
  RenderText(model_.caption);
  RenderVisibility();
}

void ButtonView::Command(int code) {
  if (code == BN_CLICKED && on_click_) on_click_();
}

// --- GroupBoxView ---

namespace {
// The BUTTON class's own procedure, to which GroupBoxProc hands everything but erasing.
WNDPROC g_button_proc = nullptr;

// A group box draws its frame and title only: the inside is filled here, since the form does
// not paint under its child windows.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  return ::CallWindowProcW(g_button_proc, hwnd, msg, wp, lp);
}
}  // namespace

void GroupBoxView::Create(HWND owner, int id) {
  Make(owner, id, L"BUTTON", BS_GROUPBOX);
  const auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GroupBoxProc)));
  // Taken from the first box only: every box is made from the same window class and so starts with
  // the same procedure.
  if (g_button_proc == nullptr) g_button_proc = old;
}

void GroupBoxView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  RenderPlace(scale, origin, rescaled);
  RenderFont(fonts.Window(scale));
  RenderText(model_.caption);
  RenderVisibility();
}

// --- MemoView ---

void MemoView::Create(HWND owner, int id) {
  // The scroll bar is settled here; Render() does not look at vertical_scroll_bar again.
  Make(owner, id, L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | (model_.vertical_scroll_bar ? WS_VSCROLL : 0),
       WS_EX_CLIENTEDGE);
}

void MemoView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  RenderPlace(scale, origin, rescaled);
  RenderFont(fonts.Get(model_.font, scale));
  // A hidden memo (the unit images) is filled only once it is shown.
  if ((model_.visible || synced_) && (!synced_ || model_.lines != shown_lines_)) {
    // Once filled, the memo follows its model even while hidden again.
    synced_ = true;
    shown_lines_ = model_.lines;
    std::string text;
    // An edit control breaks lines at CR LF only. The break goes before each line but the first,
    // so "a" and "b" give "a\r\nb" with no empty line at the end.
    for (std::size_t i = 0; i < model_.lines.size(); ++i) text += (i ? "\r\n" : "") + model_.lines[i];
    // The caret position set next is a count of UTF-8 bytes. That is never less than the count of
    // UTF-16 units, so the caret lands at the end of the text.
    RenderText(text);
    // The newest line in view, as a history does.
    ::SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(text.size()), static_cast<LPARAM>(text.size()));
    ::SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
  }
  RenderVisibility();
}

HBRUSH MemoView::Colour(HDC dc) {
  ::SetTextColor(dc, Ref(model_.font.color));
  ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
  // A read-only edit asks for its colours as a static control does and would turn grey by default;
  // this keeps the window colour.
  return ::GetSysColorBrush(COLOR_WINDOW);
}

// --- GaugeView ---

void GaugeView::Create(HWND owner, int id) {
  Make(owner, id, kGaugeClass, 0);
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

double GaugeView::Fraction() const {
  // A maximum below 1 counts as 1, which rules out a division by zero. Progress is held within the
  // range: 150 of 100 gives 1.0.
  const int max = std::max(1, model_.max_value);
  return static_cast<double>(std::clamp(model_.progress, 0, max)) / max;
}

void GaugeView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  RenderPlace(scale, origin, rescaled);
  RenderFont(fonts.Window(scale));
  // The percentage is cut, not rounded: 199 of 200 shows 99%, and 100% appears only when the bar
  // is full. The bar can grow while the text stays the same, so the repaint does not depend on the
  // text.
  RenderText(std::to_string(static_cast<int>(Fraction() * 100)) + "%");
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  RenderVisibility();
}

// --- ComboView ---

void ComboView::Create(HWND owner, int id) {
  Make(owner, id, L"COMBOBOX", (editable_ ? CBS_DROPDOWN : CBS_DROPDOWNLIST) | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
}

void ComboView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  // An open list belongs to the operator: moving or refilling the box now would drop the pick
  // under the pointer before the click lands.
  if (::SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0)) return;
  // The window's height includes its open list.
  const int list_height = scale.Px(16) * std::max(1, model_.drop_down_count) + scale.Px(4);
  // The extra height makes room for drop_down_count rows of 16 design pixels and a margin of 4:
  // 132 pixels for 8 rows before scaling.
  RenderPlace(scale, origin, rescaled, list_height);
  RenderFont(fonts.Window(scale));
  // Set only now, because RenderPlace() and RenderFont() clear the flag when they finish.
  rendering_ = true;
  // Only what the model changed since it was last shown is written into the box.
  const bool refilled = !synced_ || model_.items != shown_items_;
  if (refilled) {
    shown_items_ = model_.items;
    ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    for (const auto& item : model_.items) {
      ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(item).c_str()));
    }
  }
  // A list that cannot be typed into shows its text as the entry of that text (the drive box
  // says its drive by text alone).
  int index = model_.item_index;
  // With items "A" and "B", item_index -1 and text "B", the index becomes 1. When no item matches
  // it stays -1, which clears the selection.
  if (!editable_ && index < 0) {
    const auto it = std::find(model_.items.begin(), model_.items.end(), model_.text);
    if (it != model_.items.end()) index = static_cast<int>(it - model_.items.begin());
  }
  // Refilling drops the box's selection, so it is set again even if the index is the same.
  if (refilled || index != shown_index_) {
    shown_index_ = index;
    ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // Done after the selection, which itself changes the edit field. Text the box already shows is
  // not written again, as that would move the operator's caret.
  if (editable_ && (refilled || model_.text != shown_box_text_)) {
    shown_box_text_ = model_.text;
    if (WindowText(hwnd_) != model_.text) ::SetWindowTextW(hwnd_, WideText(model_.text).c_str());
  }
  synced_ = true;
  rendering_ = false;
  RenderVisibility();
}

void ComboView::Command(int code) {
  if (rendering_) return;
  if (code == CBN_SELCHANGE) {
    const int index = static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    // With a handler the model is left to it, and it may also be given -1; without one the pick
    // goes straight into the model.
    if (on_pick_) {
      on_pick_(index);
    } else if (index >= 0) {
      model_.SelectIndex(index);
    }
    // The box shows the pick already: it is not written back unless the model says otherwise.
    shown_index_ = index;
    // The next Render() compares the model with the pick. If the operator picks 5 and the handler
    // leaves item_index at 2, the box is set back to 2.
    if (index >= 0 && static_cast<std::size_t>(index) < shown_items_.size()) {
      shown_box_text_ = shown_items_[static_cast<std::size_t>(index)];
    }
  } else if (code == CBN_EDITCHANGE && editable_) {
    model_.text = WindowText(hwnd_);
    // Typed text that equals an item exactly also selects it, the first one if there are
    // duplicates; other text gives -1.
    const auto it = std::find(model_.items.begin(), model_.items.end(), model_.text);
    model_.item_index = it == model_.items.end() ? -1 : static_cast<int>(it - model_.items.begin());
    // Recording the typed state keeps the next Render() from writing into the box under the
    // operator's caret.
    shown_box_text_ = model_.text;
    shown_index_ = model_.item_index;
  }
}

// --- EditView ---

void EditView::Create(HWND owner, int id) { Make(owner, id, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE); }

void EditView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  RenderPlace(scale, origin, rescaled);
  RenderFont(fonts.Window(scale));
  // Compared with the window itself, since typing changes it without passing through RenderText().
  // Setting the text raises EN_CHANGE at once, and Command() must not treat that as an edit.
  if (WindowText(hwnd_) != model_.text) {
    rendering_ = true;
    ::SetWindowTextW(hwnd_, WideText(model_.text).c_str());
    rendering_ = false;
  }
  RenderVisibility();
}

void EditView::Command(int code) {
  if (rendering_ || code != EN_CHANGE) return;
  // The model's own on_change runs inside SetText(), so it comes before on_edited_.
  model_.SetText(WindowText(hwnd_));
  if (on_edited_) on_edited_();
}

// --- ListView ---

void ListView::Create(HWND owner, int id) {
  Make(owner, id, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
}

void ListView::Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) {
  RenderPlace(scale, origin, rescaled);
  RenderFont(fonts.Window(scale));
  rendering_ = true;
  // Called on every render and without a check, so a list must be given an items function; the
  // other callbacks may be empty.
  std::vector<std::string> items = items_();
  if (items != shown_items_) {
    shown_items_ = std::move(items);
    ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    for (const auto& item : shown_items_) {
      ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText(item).c_str()));
    }
  }
  const int row = selected_ ? selected_() : -1;
  // The list is asked for its row instead of a remembered one: a refill has just cleared the
  // selection, and the operator may have moved it. A row of -1 clears it.
  if (static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) != row) {
    ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  rendering_ = false;
  RenderVisibility();
}

void ListView::Command(int code) {
  if (rendering_) return;
  const int row = static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
  // No row is selected, as after a double click in an empty list.
  if (row < 0) return;
  // A double click on another row arrives as a selection change first and a double click after, so
  // both handlers run in that order.
  if (code == LBN_SELCHANGE && on_click_) on_click_(row);
  if (code == LBN_DBLCLK && on_double_click_) on_double_click_(row);
}

// --- PictureView ---

void PictureView::Create(HWND owner, int id) { Make(owner, id, kLogoClass, 0); }

void PictureView::Render(const DesignScale& scale, FontCache&, POINT origin, bool rescaled) {
  // The drawing depends on nothing but the window's size, so it is redrawn only when the place
  // changes.
  if (RenderPlace(scale, origin, rescaled)) ::InvalidateRect(hwnd_, nullptr, FALSE);
  RenderVisibility();
}

// --- ViewSet ---

void ViewSet::Create(HWND owner) {
  // Ids follow the order in views_, which Command() relies on: the third view gets 102, and 102
  // leads back to index 2. A view added after this call has no window.
  int id = kFirstId;
  for (auto& view : views_) view->Create(owner, id++);
  // Child windows are made at the bottom of their siblings' order: raise each in turn, so that
  // a later control lies above an earlier one (a group box below what it holds).
  for (auto& view : views_) {
    ::SetWindowPos(view->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void ViewSet::Render(const DesignScale& scale, POINT origin, bool rescaled) {
  for (auto& view : views_) view->Render(scale, fonts_, origin, rescaled);
}

bool ViewSet::Command(int id, int code) {
  const int index = id - kFirstId;
  if (index < 0 || index >= static_cast<int>(views_.size())) return false;
  views_[static_cast<std::size_t>(index)]->Command(code);
  // True means that the id belongs to a view, even if that view ignored the code.
  return true;
}

HBRUSH ViewSet::Colour(HWND child, HDC dc) {
  for (auto& view : views_) {
    // Colour messages name the child by its window handle, not by its id, hence the search. A null
    // result leaves the default colours to the caller.
    if (view->hwnd() == child) return view->Colour(dc);
  }
  return nullptr;
}

ControlView* ViewSet::Find(const std::string& name) const {
  for (const auto& view : views_) {
    // If two controls share a name, the one added first is found.
    if (view->control().name == name) return view.get();
  }
  return nullptr;
}

}  // namespace tvu::win32
