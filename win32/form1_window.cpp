#include "win32/form1_window.h"

#include "base/wide_text_win.h"
#include "win32/help.h"
#include "win32/message_loop.h"

namespace tvu::win32 {
namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kEveryTimer = 2;
constexpr UINT kDeferredClick = WM_APP + 1;
constexpr UINT kOpenStation = 0x0100;  // a system menu command: below 0xF000, a multiple of 16

}  // namespace

// Each control's child window, made as the shared control list names them. A group box is
// drawn, not a parent window: the parent view only adds its place.
class Form1Window::Builder final : public Form1ViewBuilder {
 public:
  explicit Builder(Form1Window& w) : w_(w) {}
  void Label(TLabel& l) override { w_.views_.Add<LabelView>(l, ParentOf(l)); }
  void Picture(TPicture& p) override { w_.views_.Add<PictureView>(p, ParentOf(p)); }
  void Memo(TMemo& m) override { w_.views_.Add<MemoView>(m, ParentOf(m)); }
  void Box(TGroupBox& g) override { w_.views_.Add<GroupBoxView>(g, ParentOf(g)); }
  void Combo(TComboBox& c) override { w_.views_.Add<ComboView>(c, ParentOf(c), true); }
  void Gauge(TGauge& g) override { w_.views_.Add<GaugeView>(g, ParentOf(g)); }
  void Edit(TEdit& e) override { w_.views_.Add<EditView>(e, ParentOf(e), [] {}); }
  void Button(TButton& b, std::function<void()> click) override {
    w_.views_.Add<ButtonView>(b, ParentOf(b), std::move(click));
  }

 private:
  const ControlView* ParentOf(const Control& c) const {
    return c.parent.empty() ? nullptr : w_.views_.Find(c.parent);
  }
  Form1Window& w_;
};

Form1Window::Form1Window(TForm1& form, std::string help_dir)
    : form_(form),
      help_dir_(std::move(help_dir)),
      core_(form,
            Form1ViewHooks{
                .show_error = [this](const std::string& m) { ShowError(m); },
                .show_warning = [this](const std::string& m) { ShowWarning(m); },
                .ask_yes_no = [this](const std::string& q) { return AskYesNo(q); },
                .show_file_chooser = [this] { form2_->Exec(hwnd_, scale_); },
                .show_help = [this](int context) { ShowHelp(context); },
                .process_messages = [] { ProcessPendingMessages(); },
                .close =
                    [this] {
                      if (hwnd_ != nullptr) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
                    },
                .render = [this] { Render(); },
                .start_timer =
                    [this] {
                      if (hwnd_ != nullptr) ::SetTimer(hwnd_, kTickTimer, 50, nullptr);
                    },
                .click_after_tick =
                    [this](Form1Handler handler) {
                      deferred_click_ = handler;
                      if (hwnd_ != nullptr) ::PostMessageW(hwnd_, kDeferredClick, 0, 0);
                    },
            },
            // The device beside the port box, after an ASCII arrow (the tests and the docs read it so).
            "-> ") {
  RegisterViewClasses();
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));  // no icon of its own yet
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kForm1Class;
    ::RegisterClassW(&wc);
  }

  form2_ = std::make_unique<Form2Dialog>(*form_.Form2, [this](const std::string& m) { ShowError(m); });
  core_.on_activated = [this] {
    if (on_activated) on_activated();
  };
  core_.describe_port = [this](int n) { return describe_port ? describe_port(n) : PortDevice{}; };
  core_.port_problem = [this] { return port_problem ? port_problem() : std::vector<std::string>{}; };
  core_.records_waiting = [this] { return records_waiting ? records_waiting() : std::string(); };

  Builder builder(*this);
  core_.BuildViews(builder);
  dpi_factor_ = SystemDpiFactor();
  scale_ = DesignScale(dpi_factor_);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT r{0, 0, scale_.Px(kDesignWidth), scale_.Px(kDesignHeight)};
  ::AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
  hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, kForm1Class, WideText(form_.ui.Caption).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            ::GetModuleHandleW(nullptr), this);
  views_.Create(hwnd_);
  Relayout();
  Render();
}

Form1Window::~Form1Window() {
  form2_.reset();
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
    ::KillTimer(hwnd_, kTickTimer);
    ::KillTimer(hwnd_, kEveryTimer);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void Form1Window::Show(int show_command) {
  if (open_station) ::AppendMenuW(::GetSystemMenu(hwnd_, FALSE), MF_STRING, kOpenStation, L"S&tation...");
  ::ShowWindow(hwnd_, show_command);
  ::UpdateWindow(hwnd_);
  if (!core_.Activated()) core_.Activate();
}

void Form1Window::CallEvery(int interval_ms, std::function<void()> call) {
  every_ = std::move(call);
  if (hwnd_ != nullptr) ::SetTimer(hwnd_, kEveryTimer, static_cast<UINT>(interval_ms), nullptr);
}

void Form1Window::ShowError(const std::string& message) {
  ::MessageBoxW(::IsWindowVisible(hwnd_) ? hwnd_ : nullptr, WideText(message).c_str(), WideText(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
}

void Form1Window::ShowWarning(const std::string& message) {
  ::MessageBoxW(::IsWindowVisible(hwnd_) ? hwnd_ : nullptr, WideText(message).c_str(), WideText(kApplicationTitle).c_str(), MB_OK | MB_ICONWARNING);
}

bool Form1Window::AskYesNo(const std::string& question) {
  // No is the default: Enter or Esc pressed by chance must not stop an upload.
  return ::MessageBoxW(::IsWindowVisible(hwnd_) ? hwnd_ : nullptr, WideText(question).c_str(), WideText(kApplicationTitle).c_str(),
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void Form1Window::ShowHelp(int context) {
  // Remembered before the topic is opened, whichever way that is done and even if it fails. A set
  // open_help replaces OpenHelpTopic entirely.
  last_help_topic_ = HelpTopicPath(help_dir_, context);
  if (open_help) {
    open_help(last_help_topic_);
    return;
  }
  std::string reason;
  if (!OpenHelpTopic(last_help_topic_, reason)) ShowError(reason);
}

void Form1Window::Relayout() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const DesignScale scale = DesignScale::ToFit(client.right, client.bottom, dpi_factor_);
  // rescaled_ is only ever set here and cleared by Render(), so a change is not lost if several
  // layouts come before one drawing.
  if (!(scale == scale_)) {
    scale_ = scale;
    rescaled_ = true;
  }
  // Centres the scaled design: a client area 1000 pixels wide around a design drawn 800 wide gives
  // an origin.x of 100.
  const POINT origin{(client.right - scale_.Px(kDesignWidth)) / 2, (client.bottom - scale_.Px(kDesignHeight)) / 2};
  if (origin.x != origin_.x || origin.y != origin_.y) {
    origin_ = origin;
    rescaled_ = true;
  }
}

bool Form1Window::Close() {
  const bool closes = core_.CloseBoxClicked();
  Render();
  if (!closes) return false;  // the operator chose to let the upload go on
  ::KillTimer(hwnd_, kTickTimer);
  ::DestroyWindow(hwnd_);
  return true;
}

void Form1Window::Render() {
  if (hwnd_ == nullptr) return;
  const bool rescaled = rescaled_;
  rescaled_ = false;
  const Form1Controls& ui = form_.ui;
  if (ui.Caption != shown_caption_) {
    shown_caption_ = ui.Caption;
    ::SetWindowTextW(hwnd_, WideText(ui.Caption).c_str());
  }
  if (ui.Maximized && !maximized_once_ && ::IsWindowVisible(hwnd_)) {
    maximized_once_ = true;
    ::ShowWindow(hwnd_, SW_MAXIMIZE);
  }
  core_.UpdateOwnLines();
  views_.Render(scale_, origin_, rescaled);
  // The run button is the window's first focus, once it can take it.
  if (!focus_given_ && core_.Activated()) {
    if (HWND w = ControlWindow(ui.ActiveControl); w != nullptr && ::IsWindowVisible(w)) {
      ::SetFocus(w);
      focus_given_ = true;
    }
  }
}

HWND Form1Window::ControlWindow(const std::string& name) const {
  const ControlView* view = views_.Find(name);
  return view != nullptr ? view->hwnd() : nullptr;
}

LRESULT CALLBACK Form1Window::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->Handle(hwnd, msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Form1Window::Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (views_.Command(LOWORD(wp), HIWORD(wp))) {
        // What the operator typed or picked is in the model; the window shows it back.
        if (HIWORD(wp) != BN_CLICKED) Render();
        return 0;
      }
      break;
    case kDeferredClick:
      if (const Form1Handler handler = deferred_click_) {
        deferred_click_ = nullptr;
        core_.Click(handler);
      }
      return 0;
    case WM_TIMER:
      if (wp == kTickTimer) {
        core_.Tick();
        return 0;
      }
      if (wp == kEveryTimer) {
        if (every_) every_();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (HBRUSH brush = views_.Colour(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_SIZE:
      Relayout();
      Render();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      RECT r{0, 0, DesignScale(dpi_factor_).Px(kDesignWidth), DesignScale(dpi_factor_).Px(kDesignHeight)};
      ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
      info->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == kOpenStation && open_station) {
        open_station();
        return 0;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd, kTickTimer);
      ::KillTimer(hwnd, kEveryTimer);
      hwnd_ = nullptr;
      if (quit_on_destroy) ::PostQuitMessage(0);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace tvu::win32
