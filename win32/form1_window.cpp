/*
 * Runs the main form as a Win32 window: clicks, timer ticks and close requests go to the form
 * logic's handlers, and the models they change are copied back into the child windows. The
 * constructor hooks the logic's dialogs, help and closing to this window, builds the views, then
 * makes the windows; Show() activates the logic once and starts the timer. Messages enter through
 * Proc and Handle, and Relayout() needs a Render() after it to reach the views. A handler may pump
 * messages, so in_tick_ and the close flags keep nested events in order.
 */
#include "win32/form1_window.h"

#include <map>

#include "win32/help.h"
#include "win32/message_loop.h"

namespace tvu::win32 {
namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kDeferredClick = WM_APP + 1;

using Handler = void (TForm1::*)();

// Looks a button's handler up by its control name. An unlisted name gives nullptr, and
// BuildViews() then makes a button whose clicks do nothing.
Handler HandlerFor(const std::string& button) {
  static const std::map<std::string, Handler> handlers = {
      {"Btn2Upload", &TForm1::Btn2UploadClick},
      {"BtnBoot", &TForm1::BtnBootClick},
      {"BtnCable", &TForm1::BtnCableClick},
      {"BtnChooseFile", &TForm1::BtnChooseFileClick},
      {"BtnStartRun", &TForm1::BtnStartRunClick},
      {"BtnGoOn", &TForm1::BtnGoOnClick},
      {"BtnRepeatUpload", &TForm1::BtnRepeatUploadClick},
      {"BtnBackToStart", &TForm1::BtnBackToStartClick},
      {"BtnCaptureFile", &TForm1::BtnCaptureFileClick},
      {"BtnHelp", &TForm1::BtnHelpClick},
      {"BtnClose", &TForm1::BtnCloseClick},
  };
  const auto it = handlers.find(button);
  return it == handlers.end() ? nullptr : it->second;
}

}  // namespace

Form1Window::Form1Window(TForm1& form, std::string help_dir) : form_(form), help_dir_(std::move(help_dir)) {
  RegisterViewClasses();
  static bool registered = false;
  // The class belongs to the process, so a second Form1Window must not register it again.
  if (!registered) {
    registered = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hIcon = ::LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));  // no icon of its own yet
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kForm1Class;
    ::RegisterClassA(&wc);
  }

  form2_ = std::make_unique<Form2Dialog>(*form_.Form2, [this](const std::string& m) { ShowError(m); });
  form_.ShowError = [this](const std::string& m) { ShowError(m); };
  form_.ShowWarning = [this](const std::string& m) { ShowWarning(m); };
  form_.AskYesNo = [this](const std::string& q) { return AskYesNo(q); };
  form_.ShowForm2Modal = [this] { form2_->Exec(hwnd_, scale_); };
  form_.ShowHelp = [this](int context) { ShowHelp(context); };
  form_.CloseWindow = [this] {
    close_requested_ = true;
    // Posted rather than closed here, so that the handler asking for it can return before the
    // window is destroyed. During Close()'s own call of BtnCloseClick the flag alone is enough,
    // since Close() reads it afterwards.
    if (!in_close_event_ && hwnd_ != nullptr) ::PostMessageA(hwnd_, WM_CLOSE, 0, 0);
  };
  form_.ProcessMessages = [] { ProcessPendingMessages(); };

  BuildViews();
  dpi_factor_ = SystemDpiFactor();
  scale_ = DesignScale(dpi_factor_);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // The design size is wanted for the client area; the frame and title bar are added around it.
  RECT r{0, 0, scale_.Px(kDesignWidth), scale_.Px(kDesignHeight)};
  ::AdjustWindowRectEx(&r, style, FALSE, WS_EX_CONTROLPARENT);
  hwnd_ = ::CreateWindowExA(WS_EX_CONTROLPARENT, kForm1Class, form_.ui.Caption.c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            ::GetModuleHandleA(nullptr), this);
  // The child windows need hwnd_ as their owner, and Render() needs the child windows, so this
  // order must stay.
  views_.Create(hwnd_);
  Relayout();
  Render();
}

Form1Window::~Form1Window() {
  // The logic outlives the window: its hooks must not reach a destroyed view.
  form_.ShowError = nullptr;
  form_.ShowWarning = nullptr;
  form_.AskYesNo = nullptr;
  form_.ShowForm2Modal = nullptr;
  form_.ShowHelp = nullptr;
  form_.CloseWindow = nullptr;
  form_.ProcessMessages = nullptr;
  form2_.reset();
  // hwnd_ is already null when the window was closed earlier. Otherwise the user data is cleared
  // before destroying, so WM_DESTROY goes to DefWindowProc instead of Handle() and posts no quit
  // message.
  if (hwnd_ != nullptr && ::IsWindow(hwnd_)) {
    ::KillTimer(hwnd_, kTickTimer);
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void Form1Window::BuildViews() {
  Form1Controls& ui = form_.ui;
  std::map<std::string, const ControlView*> by_name;
  auto parent_of = [&](const Control& c) -> const ControlView* {
    // at() throws for a parent not yet kept, so a group box must be added before the controls
    // inside it.
    return c.parent.empty() ? nullptr : by_name.at(c.parent);
  };
  auto keep = [&](ControlView* view) {
    by_name[view->control().name] = view;
    return view;
  };
  auto label = [&](TLabel& l) { keep(views_.Add<LabelView>(l, parent_of(l))); };
  auto box = [&](TGroupBox& g) { keep(views_.Add<GroupBoxView>(g, parent_of(g))); };
  auto memo = [&](TMemo& m) { keep(views_.Add<MemoView>(m, parent_of(m))); };
  auto combo = [&](TComboBox& c) { keep(views_.Add<ComboView>(c, parent_of(c), true)); };
  auto button = [&](TButton& b) {
    // Looked up once, while building; renaming the control later does not change what its button
    // runs.
    const Handler handler = HandlerFor(b.name);
    keep(views_.Add<ButtonView>(b, parent_of(b), [this, handler] {
      if (handler != nullptr) Click(handler);
    }));
  };

  // In the order of the design, so that later controls lie above earlier ones.
  label(ui.Label5);
  keep(views_.Add<PictureView>(ui.Image1, nullptr));
  memo(ui.MemoBoot);
  memo(ui.MemoFlshCode);
  memo(ui.MemoConvFlash);
  box(ui.OpeningBox);
  label(ui.Label6);
  label(ui.Label13);
  label(ui.Label3);
  combo(ui.CommPortBox);
  label(ui.Label7);
  box(ui.GroupBox1);
  label(ui.Label9);
  combo(ui.BaudRateBox);
  label(ui.Label22);
  button(ui.Btn2Upload);
  box(ui.GroupBox3);
  label(ui.Label21);
  button(ui.BtnBoot);
  button(ui.BtnCable);
  memo(ui.MemoCable);
  box(ui.MainBox);
  label(ui.Label12);
  label(ui.Label8);
  button(ui.BtnChooseFile);
  label(ui.Label14);
  box(ui.RunBox);
  label(ui.Label15);
  label(ui.Label4);
  label(ui.Label2);
  button(ui.BtnStartRun);
  keep(views_.Add<GaugeView>(ui.Gauge, parent_of(ui.Gauge)));
  label(ui.Label10);
  box(ui.FactoryBox);
  label(ui.Label19);
  label(ui.Label18);
  memo(ui.FUpHist);
  label(ui.Label1);
  label(ui.LblConvJP3);
  label(ui.Label16);
  button(ui.BtnGoOn);
  button(ui.BtnRepeatUpload);
  button(ui.BtnBackToStart);
  button(ui.BtnCaptureFile);
  label(ui.Label11);
  button(ui.BtnHelp);
  button(ui.BtnClose);
  box(ui.GroupBox2);
  label(ui.Title1);
  label(ui.Title2);

  // Below Label11, up to the Help button: where the capture log goes while capture is on.
  capture_where_.name = "CaptureWhere";
  // Views keep a reference to their model, so these two extra labels are members and not locals of
  // this method.
  capture_where_.place = {243, 505, 283, 13};
  capture_where_.font.height_px = 12;
  capture_where_.font.color = kBlue;
  capture_where_.visible = false;
  capture_where_view_ = views_.Add<LabelView>(capture_where_, nullptr);

  // Under the upload panel's first line: the file that goes out.
  upload_file_.name = "UploadFile";
  upload_file_.parent = ui.RunBox.name;
  // Relative to RunBox: FormPlace() adds the parent's place, and the label is hidden whenever the
  // box is.
  upload_file_.place = {11, 49, 417, 15};
  upload_file_.font.height_px = 12;
  upload_file_.align = Align::Center;
  upload_file_.visible = false;
  upload_file_view_ = views_.Add<LabelView>(upload_file_, parent_of(upload_file_));
}

void Form1Window::Show(int show_command) {
  ::ShowWindow(hwnd_, show_command);
  ::UpdateWindow(hwnd_);
  // Activation waits until the window has been shown, so that a message box raised by FormActivate
  // can have it as owner. Later calls only show the window.
  if (!activated_) Activate();
}

void Form1Window::Activate() {
  activated_ = true;
  form_.Guarded([this] { form_.FormActivate(); });
  Render();
  // Asked after FormActivate, which can still change the answer. 50 ms asks for up to 20 ticks a
  // second.
  if (form_.TimerEnabled()) ::SetTimer(hwnd_, kTickTimer, 50, nullptr);
  if (on_activated) on_activated();
  Render();
}

void Form1Window::Click(Handler handler) {
  if (in_tick_ && handler == &TForm1::BtnChooseFileClick) {
    // Clicked while a tick lets the window process its messages: the chooser is modal and the
    // timer must keep ticking while it is open, so it opens right after this tick.
    ::PostMessageA(hwnd_, kDeferredClick, 0, 0);
    return;
  }
  TForm1& form = form_;
  // Other handlers run at once, even inside a tick.
  form.Guarded([&form, handler] { (form.*handler)(); });
  Render();
}

void Form1Window::Tick() {
  // Timer1Timer can pump messages through the ProcessMessages hook, and a WM_TIMER dispatched
  // there would start a second tick inside the first.
  if (in_tick_) return;
  in_tick_ = true;
  // Kept from before the tick, so that the port problem is reported when the outcome changes and
  // not again on every later tick.
  const RunEnd before = form_.v.Outcome.end;
  form_.Guarded([this] { form_.Timer1Timer(); });
  // Cleared before the report, whose message box runs its own message loop: ticks go on while it
  // is open. They find the outcome already at PortNotOpened and open no second box.
  in_tick_ = false;
  Render();
  ReportPortProblem(before);
}

// The panel shows the window's own report; the box adds what the system said about the port.
void Form1Window::ReportPortProblem(RunEnd before) {
  const RunOutcome& outcome = form_.v.Outcome;
  if (before == RunEnd::PortNotOpened || outcome.end != RunEnd::PortNotOpened || !port_problem) return;
  const std::vector<std::string> lines = port_problem();
  if (lines.empty()) return;
  // An outcome "M" with the lines "a" and "b" gives "M", an empty line, then "a" and "b" on lines
  // of their own.
  std::string text = outcome.message + "\n";
  for (const std::string& line : lines) text += "\n" + line;
  ShowError(text);
}

void Form1Window::ShowError(const std::string& message) {
  ::MessageBoxA(::IsWindowVisible(hwnd_) ? hwnd_ : nullptr, message.c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

void Form1Window::ShowWarning(const std::string& message) {
  ::MessageBoxA(::IsWindowVisible(hwnd_) ? hwnd_ : nullptr, message.c_str(), kApplicationTitle, MB_OK | MB_ICONWARNING);
}

// Any result other than IDYES counts as no, including the 0 that MessageBoxA returns when it
// fails.
bool Form1Window::AskYesNo(const std::string& question) {
  // No is the default: Enter or Esc pressed by chance must not stop an upload.
  return ::MessageBoxA(::IsWindowVisible(hwnd_) ? hwnd_ : nullptr, question.c_str(), kApplicationTitle,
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

// Returns true once the window is destroyed, false when it stays open. With close_requested_
// already set, the logic has agreed and is not asked again.
bool Form1Window::Close() {
  if (!close_requested_) {
    // Closed by the window's close box: the same as "&Close", so the capture log is closed and,
    // during an upload, the operator is asked first.
    in_close_event_ = true;
    const bool handled = form_.Guarded([this] { form_.BtnCloseClick(); });
    in_close_event_ = false;
    Render();
    // If Guarded returns false the window closes all the same, so a failing handler cannot keep it
    // open.
    if (handled && !close_requested_) return false;  // the operator chose to let the upload go on
  }
  ::KillTimer(hwnd_, kTickTimer);
  ::DestroyWindow(hwnd_);
  return true;
}

void Form1Window::RenderCapture() {
  const bool on = form_.capture->On();
  // Without a path the default name is appended directly to DataDir, which therefore has to end in
  // a separator.
  const std::string where = form_.capture->path().empty() ? form_.v.DataDir + "Capture.txt" : form_.capture->path();
  capture_where_.visible = on;
  // The window's texts are in the system's code page: no arrow sign as in the Qt window.
  capture_where_.caption = "-> " + where;
}

void Form1Window::RenderUploadFile() {
  const std::string file = form_.v.BlockFileName.str();
  upload_file_.visible = form_.ui.RunBox.visible && !file.empty();
  // Either kind of slash ends the directory part: "dir\sub/blk.txt" is shown as "File: blk.txt",
  // and a name without a slash is shown whole.
  const auto slash = file.find_last_of("/\\");
  upload_file_.caption = "File: " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

void Form1Window::Render() {
  // Click() and Tick() call this after handlers that may have pumped a WM_CLOSE, so the window can
  // be gone by now.
  if (hwnd_ == nullptr) return;
  const bool rescaled = rescaled_;
  // Cleared before any window call: maximizing below sends WM_SIZE at once, and the Relayout() it
  // runs may set the flag anew.
  rescaled_ = false;
  const Form1Controls& ui = form_.ui;
  if (ui.Caption != shown_caption_) {
    shown_caption_ = ui.Caption;
    ::SetWindowTextA(hwnd_, ui.Caption.c_str());
  }
  if (ui.Maximized && !maximized_once_ && ::IsWindowVisible(hwnd_)) {
    // Set before ShowWindow, because the nested Render() from WM_SIZE would otherwise maximize
    // again. It also lets the operator restore the window without its being maximized at the next
    // drawing.
    maximized_once_ = true;
    ::ShowWindow(hwnd_, SW_MAXIMIZE);
  }
  RenderCapture();
  RenderUploadFile();
  // Comes after the two calls above, which fill in models that are drawn here.
  views_.Render(scale_, origin_, rescaled);
  // The run button is the window's first focus, once it can take it.
  if (!focus_given_ && activated_) {
    // Tried again at each Render() until the control's window exists and is visible; after that
    // the focus is left to the operator.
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
    auto* self = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // Stored already here because messages handled during CreateWindowExA use hwnd_ before that
    // call returns.
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Form1Window*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Messages can come before WM_NCCREATE (WM_GETMINMAXINFO does) or after the destructor cleared
  // the pointer; these take the default handling.
  return self != nullptr ? self->Handle(hwnd, msg, wp, lp) : ::DefWindowProcA(hwnd, msg, wp, lp);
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
      Click(&TForm1::BtnChooseFileClick);
      return 0;
    case WM_TIMER:
      if (wp == kTickTimer) {
        Tick();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // Here lp is the child window and wp its device context. Without a brush from the view, the
      // default colours apply.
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
      // Measured with dpi_factor_ and not scale_, which follows the window's current size and
      // would move the limit along with it.
      RECT r{0, 0, DesignScale(dpi_factor_).Px(kDesignWidth), DesignScale(dpi_factor_).Px(kDesignHeight)};
      ::AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
      info->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
      return 0;
    }
    case WM_CLOSE:
      // Never passed on to DefWindowProc, which would destroy the window even when the operator
      // chose to stay.
      Close();
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd, kTickTimer);
      // From here on Render() does nothing and the destructor does not destroy the window a second
      // time.
      hwnd_ = nullptr;
      if (quit_on_destroy) ::PostQuitMessage(0);
      return 0;
    default: break;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace tvu::win32
