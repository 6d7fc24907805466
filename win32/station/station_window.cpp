#include "win32/station/station_window.h"

#include <algorithm>

#include "base/wide_text_win.h"
#include "win32/message_loop.h"
#include "win32/station/tile_grid.h"

namespace tvu::win32 {
namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kDeferredCommands = WM_APP + 42;
constexpr int kCloseAfterTick = -1;
constexpr const char* kTitle = "TVUflash station";

std::string EditText(HWND edit) {
  const int n = ::GetWindowTextLengthW(edit);
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowTextW(edit, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return Utf8Text(s);
}

HACCEL MakeKeys(bool production) {
  std::vector<ACCEL> keys = {
      {FVIRTKEY, VK_F5, kStationStart},
      {FVIRTKEY, VK_F6, kStationStop},
      {FVIRTKEY, VK_F8, kStationStopPort},
  };
  if (!production) keys.push_back({FVIRTKEY | FCONTROL, 'O', kStationOpen});
  return ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

}  // namespace

StationWindow::StationWindow(std::unique_ptr<StationSource> source, bool production)
    : source_(std::move(source)), production_(production) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kStationClass;
    ::RegisterClassW(&wc);
  }
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kStationClass, WideText(kTitle).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, 1280, 720, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  button_font_ = fonts_.Get(16, false);
  auto button = [this](const wchar_t* text, int id) {
    HWND b = ::CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(button_font_), FALSE);
    return b;
  };
  start_ = button(L"&Start (F5)", kStationStart);
  stop_ = button(L"S&top (F6)", kStationStop);
  // The chooser of another profile: an administrator's, not in production mode.
  if (!production_) open_ = button(L"&Open profile... (Ctrl+O)", kStationOpen);
  keys_ = MakeKeys(production_);
  SetAccelerators(hwnd_, keys_);
  figures_ = std::make_unique<StationPanel>(hwnd_, -1, false, [this](HDC dc, const RECT& r, bool) {
    PaintFigures(dc, r, HeaderText(), shown_cells_, fonts_);
  });
  MakeTiles();
  Layout();
  Render();
  ShowTitle();
}

void StationWindow::ShowTitle() {
  const std::string& name = source_->header().name;
  ::SetWindowTextW(hwnd_, WideText(name.empty() ? std::string(kTitle) : std::string(kTitle) + " \xE2\x80\x94 " + name).c_str());
}

StationWindow::~StationWindow() {
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
    ::KillTimer(hwnd_, kTickTimer);
    SetAccelerators(hwnd_, nullptr);
    tiles_.clear();
    figures_.reset();
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
  if (keys_ != nullptr) ::DestroyAcceleratorTable(keys_);
}

void StationWindow::Show(int show_command) {
  ::ShowWindow(hwnd_, show_command);
  ::UpdateWindow(hwnd_);
  if (!tiles_.empty()) ::SetFocus(tiles_.front().panel->hwnd());
}

std::string StationWindow::HeaderText() const {
  const StationHeader& h = source_->header();
  std::string text = h.name.empty() ? std::string("Station") : h.name;
  text += " \xE2\x80\x94 " + h.image;  // an em dash
  if (!h.image_sha256.empty()) text += ", SHA-256 " + h.image_sha256.substr(0, 8) + "\xE2\x80\xA6";
  if (production_) text += "   (production)";
  return text;
}

void StationWindow::MakeTiles() {
  tiles_.clear();
  const bool serials = source_->header().serials;
  for (std::size_t i = 0; i < source_->ports(); ++i) {
    Tile t;
    const int index = static_cast<int>(i);
    t.panel = std::make_unique<StationPanel>(hwnd_, index, true, [this, i](HDC dc, const RECT& r, bool focused) {
      PaintTile(dc, r, tiles_[i].shown, focused, fonts_);
    });
    t.stop = ::CreateWindowExW(0, L"BUTTON", L"Stop port", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                               t.panel->hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStationFirstTileStop + index)),
                               ::GetModuleHandleW(nullptr), nullptr);
    if (serials) {
      t.serial = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                   t.panel->hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStationFirstSerial + index)),
                                   ::GetModuleHandleW(nullptr), nullptr);
      ::SendMessageW(t.serial, EM_LIMITTEXT, 64, 0);
    }
    tiles_.push_back(std::move(t));
  }
}

void StationWindow::Layout() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const int pad = 6, button_h = 30, figures_h = 84;
  int x = client.right - pad;
  auto place_button = [&](HWND b, int w) {
    if (b == nullptr) return;
    x -= w;
    ::MoveWindow(b, x, pad, w, button_h, TRUE);
    x -= pad;
  };
  place_button(open_, 190);
  place_button(stop_, 110);
  place_button(start_, 110);
  figures_->MoveTo(RECT{pad, pad, std::max<LONG>(pad + 1, x), pad + figures_h});
  const RECT area{pad, pad + figures_h + pad, client.right - pad, client.bottom - pad};
  const int n = static_cast<int>(tiles_.size());
  const TileGrid grid = GridFor(n, area.right - area.left, area.bottom - area.top);
  columns_ = grid.columns;
  const int cell_w = (area.right - area.left) / grid.columns, cell_h = (area.bottom - area.top) / grid.rows;
  for (int i = 0; i < n; ++i) {
    Tile& t = tiles_[static_cast<std::size_t>(i)];
    const int col = i % grid.columns, row = i / grid.columns;
    const RECT r{area.left + col * cell_w, area.top + row * cell_h, area.left + (col + 1) * cell_w - pad,
                 area.top + (row + 1) * cell_h - pad};
    t.panel->MoveTo(r);
    const RECT local{0, 0, r.right - r.left, r.bottom - r.top};
    const TileRows rows = RowsOf(local);
    HFONT font = fonts_.Get(rows.small_font, false);
    // The stop button at the end of the label row; the serial field where the progress bar is
    // (there is none between units).
    const int stop_w = std::min<int>((local.right - local.left) / 3, rows.small_font * 7);
    ::MoveWindow(t.stop, rows.top.right - stop_w, rows.top.top, stop_w, rows.top.bottom - rows.top.top, TRUE);
    ::SendMessageW(t.stop, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (t.serial != nullptr) {
      ::MoveWindow(t.serial, rows.bar.left, rows.bar.top, rows.bar.right - rows.bar.left,
                   rows.bar.bottom - rows.bar.top, TRUE);
      ::SendMessageW(t.serial, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    t.panel->Invalidate();
  }
  figures_->Invalidate();
}

void StationWindow::SetEnabled(HWND w, int& shown, bool enabled) {
  if (w == nullptr || shown == static_cast<int>(enabled)) return;
  shown = enabled;
  ::EnableWindow(w, enabled ? TRUE : FALSE);
}

void StationWindow::Render() {
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    Tile& t = tiles_[i];
    const PortStatus& status = source_->status(i);
    TileLook look = LookOf(status, source_->result_line(i), source_->serial_note(i));
    if (!t.painted || !(look == t.shown)) {
      t.shown = std::move(look);
      t.painted = true;
      t.panel->Invalidate();
    }
    // A short sound on each pass and another on each fail (the system's own).
    if (status.ok > t.ok || status.failed > t.failed) {
      if (source_->header().sounds && started_) ::MessageBeep(status.failed > t.failed ? MB_ICONHAND : MB_OK);
      t.ok = status.ok;
      t.failed = status.failed;
    }
    SetEnabled(t.stop, t.stop_enabled, running_ && t.shown.stoppable);
    if (t.serial != nullptr) {
      const bool wanted = running_ && source_->WantsSerial(i);
      if (t.serial_shown != static_cast<int>(wanted)) {
        t.serial_shown = wanted;
        ::ShowWindow(t.serial, wanted ? SW_SHOW : SW_HIDE);
        if (wanted && ::GetFocus() == t.panel->hwnd()) ::SetFocus(t.serial);
      }
    }
  }
  std::vector<FigureCell> cells = FigureCells(source_->numbers());
  if (cells != shown_cells_) {
    shown_cells_ = std::move(cells);
    figures_->Invalidate();
  }
  SetEnabled(start_, start_enabled_, !running_);
  SetEnabled(stop_, stop_enabled_, running_);
  if (open_ != nullptr) ::EnableWindow(open_, running_ ? FALSE : TRUE);
}

void StationWindow::Start() {
  if (running_) return;
  if (started_) {
    // Every port of the last run is done: the station is loaded anew from its profile.
    if (!reload) return;
    std::string error;
    std::unique_ptr<StationSource> fresh = reload(error);
    if (fresh == nullptr) {
      ::MessageBoxW(hwnd_, WideText(error).c_str(), WideText(kTitle).c_str(), MB_OK | MB_ICONERROR);
      return;
    }
    UseSource(std::move(fresh));
  }
  started_ = true;
  running_ = true;
  source_->Start();
  ::SetTimer(hwnd_, kTickTimer, 50, nullptr);
  Render();
}

void StationWindow::Stop() {
  if (!running_) return;
  source_->Stop();
  running_ = false;
  ::KillTimer(hwnd_, kTickTimer);
  Render();
}

void StationWindow::StopPort(std::size_t port) {
  if (!running_ || port >= tiles_.size()) return;
  source_->StopPort(port);
  Render();
}

void StationWindow::UseSource(std::unique_ptr<StationSource> source) {
  source_ = std::move(source);
  started_ = false;
  shown_cells_.clear();
  MakeTiles();
  Layout();
  Render();
  ShowTitle();
  if (!tiles_.empty()) ::SetFocus(tiles_.front().panel->hwnd());
}

void StationWindow::OpenOther() {
  if (running_ || !open_other || production_) return;
  std::string error;
  std::unique_ptr<StationSource> other = open_other(hwnd_, error);
  if (other != nullptr) {
    UseSource(std::move(other));
  } else if (!error.empty()) {
    ::MessageBoxW(hwnd_, WideText(error).c_str(), WideText(kTitle).c_str(), MB_OK | MB_ICONERROR);
  }
}

void StationWindow::HandSerial(std::size_t port) {
  Tile& t = tiles_[port];
  if (t.serial == nullptr || !source_->WantsSerial(port)) return;
  // The port checks it at its next tick; a refusal shows in the tile's phase line.
  source_->GiveSerial(port, EditText(t.serial));
  ::SetWindowTextW(t.serial, L"");
  Render();
}

int StationWindow::FocusedTile() const {
  const HWND focus = ::GetFocus();
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const Tile& t = tiles_[i];
    if (focus == t.panel->hwnd() || (focus != nullptr && focus == t.serial) || focus == t.stop) return static_cast<int>(i);
  }
  return -1;
}

void StationWindow::MoveFocus(int from, int key) {
  const int n = static_cast<int>(tiles_.size());
  int to = from;
  switch (key) {
    case VK_LEFT: to = from - 1; break;
    case VK_RIGHT: to = from + 1; break;
    case VK_UP: to = from - columns_; break;
    case VK_DOWN: to = from + columns_; break;
    default: return;
  }
  if (to < 0 || to >= n) return;
  const Tile& t = tiles_[static_cast<std::size_t>(to)];
  ::SetFocus(t.serial != nullptr && ::IsWindowVisible(t.serial) ? t.serial : t.panel->hwnd());
}

void StationWindow::Command(int id) {
  if (ticking_) {
    // Inside a tick (its message step): acted on once the tick is over.
    deferred_.push_back(id);
    return;
  }
  if (id == kCloseAfterTick) Close();
  else if (id == kStationStart) Start();
  else if (id == kStationStop) Stop();
  else if (id == kStationOpen) OpenOther();
  else if (id == kStationStopPort) {
    if (const int tile = FocusedTile(); tile >= 0) StopPort(static_cast<std::size_t>(tile));
  } else if (id == IDOK) {
    if (const int tile = FocusedTile(); tile >= 0) HandSerial(static_cast<std::size_t>(tile));
  } else if (id >= kStationFirstTileStop && id < kStationFirstTileStop + static_cast<int>(tiles_.size())) {
    StopPort(static_cast<std::size_t>(id - kStationFirstTileStop));
  }
}

bool StationWindow::Close() {
  if (running_) {
    // No is the default: an Enter meant for a serial field must not stop the line.
    const int answer = ::MessageBoxW(hwnd_, L"Units are being flashed. Stop every port and close?",
                                     WideText(kTitle).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
    Stop();
  }
  ::DestroyWindow(hwnd_);
  return true;
}

LRESULT CALLBACK StationWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<StationWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<StationWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->Handle(msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT StationWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      // Edits report their changes; only a click, a key or Enter is a command.
      if (id >= kStationFirstSerial && code != 0) return 0;
      Command(id);
      return 0;
    }
    case kPanelKey:
      MoveFocus(static_cast<int>(lp), static_cast<int>(wp));
      return 0;
    case kPanelFocus:
      // The focused tile's field takes what the scanner types.
      if (wp == 1 && lp >= 0 && static_cast<std::size_t>(lp) < tiles_.size()) {
        const Tile& t = tiles_[static_cast<std::size_t>(lp)];
        if (t.serial != nullptr && ::IsWindowVisible(t.serial)) ::SetFocus(t.serial);
      }
      return 0;
    case WM_TIMER:
      if (wp == kTickTimer && !ticking_) {
        ticking_ = true;
        const bool more = source_->Tick();
        ticking_ = false;
        if (!more) {
          // Every port is done: their files and ports are closed.
          source_->Stop();
          running_ = false;
          ::KillTimer(hwnd_, kTickTimer);
        }
        Render();
        if (!deferred_.empty()) ::PostMessageW(hwnd_, kDeferredCommands, 0, 0);
      }
      return 0;
    case kDeferredCommands: {
      std::vector<int> ids;
      ids.swap(deferred_);
      for (int id : ids) Command(id);
      return 0;
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_CLOSE:
      if (ticking_) deferred_.push_back(kCloseAfterTick);
      else Close();
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd_, kTickTimer);
      SetAccelerators(hwnd_, nullptr);
      if (quit_on_destroy) ::PostQuitMessage(0);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace tvu::win32
