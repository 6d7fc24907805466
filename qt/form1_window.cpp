/*
 * Shows the program's main form as a Qt window: one view per control model, placed on a canvas
 * that is scaled and centred in the window. The constructor hooks message boxes, dialogs, closing
 * and event processing into TForm1, so the logic reaches Qt through callbacks alone. Clicks and
 * timer ticks run a TForm1 method inside Guarded and then call Render, which copies the changed
 * models into the widgets. Activation waits for the first show event, and the timer starts there,
 * after FormActivate. A tick can be interrupted by further events, which in_tick_ keeps in order.
 */
#include "qt/form1_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include <optional>

#include "base/hex_text.h"
#include "qt/form2_dialog.h"
#include "qt/glyphs.h"
#include "qt/help_window.h"

namespace tvu::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

using Handler = void (TForm1::*)();

// Looks the handler up by the control's design name. A name that is not in the table gives
// nullptr, and BuildViews then makes a button whose click does nothing.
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

Form1Window::Form1Window(TForm1& form, QWidget* parent)
    : QWidget(parent), form_(form), canvas_(new QWidget(this)), help_(new HelpWindow(this)) {
  setObjectName("Form1");
  setWindowIcon(QIcon(kAppIconResource));
  setMinimumSize(kDesignWidth, kDesignHeight);
  canvas_->setObjectName("Form1Design");

  form2_ = std::make_unique<Form2Dialog>(*form_.Form2, [this](const std::string& m) { ShowError(m); }, this);

  form_.ShowError = [this](const std::string& m) { ShowError(m); };
  form_.ShowWarning = [this](const std::string& m) { ShowWarning(m); };
  form_.AskYesNo = [this](const std::string& q) { return AskYesNo(q); };
  // scale_ is read when the dialog opens, so it gets the scale the window has at that moment.
  form_.ShowForm2Modal = [this] { form2_->Exec(scale_); };
  form_.ShowHelp = [this](int context) { help_->ShowTopic(context); };
  // Closing can start in two places. From a button, close() is called here and closeEvent finds
  // close_requested_ already set. From closeEvent itself the flag is enough, as the event in
  // progress then finishes the close; a second close() would nest.
  form_.CloseWindow = [this] {
    close_requested_ = true;
    if (!in_close_event_) close();
  };
  // Lets events in while the logic is still working, so Tick, Click and closeEvent can all be
  // entered in the middle of a tick.
  form_.ProcessMessages = [] { QCoreApplication::processEvents(); };

  timer_.setInterval(50);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });

  BuildViews();
  resize(kDesignWidth, kDesignHeight);
  // Called by hand because Qt holds back the resize event of a hidden widget until it is shown.
  // BuildViews must have run before, as Render goes through the views.
  Relayout();
  Render();
}

Form1Window::~Form1Window() {
  timer_.stop();
  // The logic outlives the window: its hooks must not reach a destroyed view.
  form_.ShowError = nullptr;
  form_.ShowWarning = nullptr;
  form_.AskYesNo = nullptr;
  form_.ShowForm2Modal = nullptr;
  form_.ShowHelp = nullptr;
  form_.CloseWindow = nullptr;
  form_.ProcessMessages = nullptr;
}

// Creates the views, parents first: parent_of finds a parent through by_name_.at, which throws for
// a control whose box has not been built yet. Keep this in mind when moving a line in the list
// below.
void Form1Window::BuildViews() {
  Form1Controls& ui = form_.ui;
  auto parent_of = [this](const Control& c) -> QWidget* {
    if (c.parent.empty()) return canvas_;
    return by_name_.at(c.parent)->widget();
  };
  // views_ owns the views and sets the order of rendering; by_name_ holds plain pointers into it.
  // These stay valid as the vector grows, because only the unique_ptrs move.
  auto keep = [this](std::unique_ptr<ControlView> view) {
    by_name_[view->control().name] = view.get();
    views_.push_back(std::move(view));
  };
  auto label = [&](TLabel& l) { keep(std::make_unique<LabelView>(l, parent_of(l))); };
  auto box = [&](TGroupBox& g) { keep(std::make_unique<GroupBoxView>(g, parent_of(g))); };
  auto memo = [&](TMemo& m) { keep(std::make_unique<MemoView>(m, parent_of(m))); };
  auto combo = [&](TComboBox& c) { keep(std::make_unique<ComboView>(c, parent_of(c), true)); };
  auto button = [&](TButton& b) {
    // Resolved once, while building; a click later uses the captured pointer.
    const Handler handler = HandlerFor(b.name);
    keep(std::make_unique<ButtonView>(b, parent_of(b), [this, handler] {
      if (handler != nullptr) Click(handler);
    }));
  };

  // In the order of the design, so that later controls lie above earlier ones.
  label(ui.Label5);
  keep(std::make_unique<PictureView>(ui.Image1, canvas_, kLogoResource));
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
  keep(std::make_unique<GaugeView>(ui.Gauge, parent_of(ui.Gauge)));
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
  capture_where_.place = {243, 505, 283, 13};
  // A cell height, not an em size: 12 × 0.86 = 10.32, so the font starts at 10 pixels at scale 1.
  capture_where_.font.height_px = 12;
  capture_where_.font.color = kBlue;
  capture_where_.visible = false;
  auto where = std::make_unique<LabelView>(capture_where_, canvas_);
  // Taken before the move, which leaves `where` empty; the view itself stays at the same address.
  capture_where_view_ = where.get();
  keep(std::move(where));

  // Right of the port box: the device the selected number opens.
  port_device_.name = "PortDevice";
  port_device_.parent = ui.OpeningBox.name;
  port_device_.place = {343, 141, 228, 16};
  port_device_.font.height_px = 12;
  port_device_.font.color = kBlue;
  port_device_.visible = false;
  auto device = std::make_unique<LabelView>(port_device_, parent_of(port_device_));
  port_device_view_ = device.get();
  keep(std::move(device));

  // Under the upload panel's first line: the file that goes out.
  upload_file_.name = "UploadFile";
  upload_file_.parent = ui.RunBox.name;
  upload_file_.place = {11, 49, 417, 15};
  upload_file_.font.height_px = 12;
  upload_file_.align = Align::Center;
  upload_file_.visible = false;
  auto file = std::make_unique<LabelView>(upload_file_, parent_of(upload_file_));
  upload_file_view_ = file.get();
  keep(std::move(file));

  // Left of the logo, on every panel: the operator is not writing a real unit.
  virtual_unit_.name = "VirtualUnit";
  virtual_unit_.place = {8, 8, 200, 15};
  virtual_unit_.font.height_px = 12;
  virtual_unit_.font.color = kRed;
  virtual_unit_.visible = false;
  auto note = std::make_unique<LabelView>(virtual_unit_, canvas_);
  virtual_unit_view_ = note.get();
  keep(std::move(note));
}

void Form1Window::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Later show events, such as after minimizing, must not run FormActivate again.
  if (!activated_) Activate();
}

void Form1Window::Activate() {
  // Set first, so that a show event arriving while FormActivate runs does not start a second
  // activation.
  activated_ = true;
  form_.Guarded([this] { form_.FormActivate(); });
  // Shows the state FormActivate left before on_activated runs; the Render at the end picks up
  // what that callback changed.
  Render();
  if (form_.TimerEnabled()) timer_.start();
  if (on_activated) on_activated();
  Render();
}

void Form1Window::Click(Handler handler) {
  // The delayed call may still arrive within the same tick, if that tick processes messages again;
  // it then lands here and is put off once more.
  if (in_tick_ && handler == &TForm1::BtnChooseFileClick) {
    // Clicked while a tick lets the window process its messages: the chooser is modal and
    // the timer must keep ticking while it is open, so it opens right after this tick.
    QTimer::singleShot(0, this, [this, handler] { Click(handler); });
    return;
  }
  TForm1& form = form_;
  form.Guarded([&form, handler] { (form.*handler)(); });
  Render();
}

void Form1Window::Tick() {
  // The timer can fire again while Timer1Timer processes messages; such a nested tick is dropped,
  // not queued.
  if (in_tick_) return;
  in_tick_ = true;
  // Kept from before the tick, so that ReportPortProblem can tell a new failure from one already
  // reported.
  const RunEnd before = form_.v.Outcome.end;
  form_.Guarded([this] { form_.Timer1Timer(); });
  // Cleared before the report, whose message box runs its own event loop: ticks go on while it is
  // open. They see PortNotOpened as their earlier state and so open no second box.
  in_tick_ = false;
  Render();
  ReportPortProblem(before);
}

// The panel shows the window's own report; the box adds what the system said about the device.
void Form1Window::ReportPortProblem(RunEnd before) {
  const RunOutcome& outcome = form_.v.Outcome;
  if (before == RunEnd::PortNotOpened || outcome.end != RunEnd::PortNotOpened || !port_problem) return;
  const std::vector<std::string> lines = port_problem();
  if (lines.empty()) return;
  // The line break here and the one before the first detail line make a blank line between the
  // message and the details.
  std::string text = outcome.message + "\n";
  for (const std::string& line : lines) text += "\n" + line;
  ShowError(text);
}

void Form1Window::ShowError(const std::string& message) {
  // A callback set here takes the place of the modal box; the warning and the question work the
  // same way.
  if (error_box) {
    error_box(message);
    return;
  }
  // Without a visible window the box gets no parent and stands on its own.
  QMessageBox::critical(isVisible() ? this : nullptr, kApplicationTitle, Q(message));
}

void Form1Window::ShowWarning(const std::string& message) {
  if (warning_box) {
    warning_box(message);
    return;
  }
  QMessageBox::warning(isVisible() ? this : nullptr, kApplicationTitle, Q(message));
}

bool Form1Window::AskYesNo(const std::string& question) {
  if (question_box) return question_box(question);
  // No is the default: Enter or Esc pressed by chance must not stop an upload.
  return QMessageBox::warning(isVisible() ? this : nullptr, kApplicationTitle, Q(question),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void Form1Window::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Must come before Render, which uses the new scale_ and the rescaled_ mark.
  Relayout();
  Render();
}

void Form1Window::Relayout() {
  // The tighter side decides. At 1524 × 1300 the factors are 2.0 and about 2.24, so 2.0 is used;
  // the canvas becomes 1524 × 1160 and starts 70 pixels down.
  const DesignScale scale = DesignScale::ToFit(width(), height());
  if (!(scale == scale_)) {
    scale_ = scale;
    // Stays set until the next Render passes it to the views, which then set places and fonts
    // anew.
    rescaled_ = true;
  }
  const int w = scale_.Px(kDesignWidth);
  const int h = scale_.Px(kDesignHeight);
  // Done even at an unchanged scale, since the centring depends on the window size too.
  canvas_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void Form1Window::closeEvent(QCloseEvent* e) {
  if (!close_requested_) {
    // Closed by the window's close box: the same as "&Close", so the capture log is closed and,
    // during an upload, the operator is asked first.
    in_close_event_ = true;
    const bool handled = form_.Guarded([this] { form_.BtnCloseClick(); });
    in_close_event_ = false;
    // If Guarded returns false, the close goes ahead even though nobody requested it through the
    // hook.
    if (handled && !close_requested_) {
      e->ignore();  // the operator chose to let the upload go on
      return;
    }
  }
  timer_.stop();
  help_->close();
  e->accept();
}

void Form1Window::RenderCapture() {
  const bool on = form_.capture->On();
  // Before the log has a path, the default name is shown. DataDir is joined as it is, so it has to
  // end with a separator.
  const std::string where = form_.capture->path().empty() ? form_.v.DataDir + "Capture.txt" : form_.capture->path();
  capture_where_.visible = on;
  capture_where_.caption = "\u2192 " + where;
}

void Form1Window::RenderCaptureTips() {
  // Runs after the views have rendered, so the tip set here replaces one a view may have set. With
  // capture off, the empty text removes it.
  const bool on = form_.capture->On();
  const QString tip = on ? Q("Capture log: " + form_.capture->path()) : QString();
  if (QLabel* l = Label("Label11"); l != nullptr && l->toolTip() != tip) l->setToolTip(tip);
  if (QPushButton* b = Button("BtnCaptureFile"); b != nullptr && b->toolTip() != tip) b->setToolTip(tip);
}

void Form1Window::RenderPortDevice() {
  const std::string& text = form_.ui.CommPortBox.text;
  // The cable detail lies over that part of the panel.
  if (form_.ui.MemoCable.visible) {
    port_device_.visible = false;
    // Forgetting the text makes the device be looked up again once the cable detail is gone.
    described_port_.clear();
    return;
  }
  // Render runs on each tick, so the device is asked for when the text changes, not every time.
  if (text == described_port_ && !described_port_.empty()) return;
  described_port_ = text;
  port_device_.visible = false;
  if (!describe_port) return;
  const std::optional<long> n = ParseDecimal(text);
  // Text that is no number, or a number outside 1 to 99, leaves the label hidden.
  if (!n || *n < 1 || *n > 99) return;
  const PortDevice d = describe_port(static_cast<int>(*n));
  if (d.device.empty()) return;
  port_device_.visible = true;
  port_device_.caption = "\u2192 " + d.device + (d.present ? "" : "  (not present)");
  port_device_.font.color = d.present ? kBlue : kRed;
}

void Form1Window::RenderUploadFile() {
  const std::string file = form_.v.BlockFileName.str();
  upload_file_.visible = form_.ui.RunBox.visible && !file.empty();
  // Either slash ends the directory part: "data/fw/app.bin" is shown as "File: app.bin".
  const auto slash = file.find_last_of("/\\");
  upload_file_.caption = "File: " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

void Form1Window::Render() {
  // Taken and cleared up front, so every view in this pass gets the same value and a resize during
  // the pass can set the mark again.
  const bool rescaled = rescaled_;
  rescaled_ = false;
  const Form1Controls& ui = form_.ui;
  if (windowTitle() != Q(ui.Caption)) setWindowTitle(Q(ui.Caption));
  if (ui.Maximized && !maximized_once_) {
    // Set before the state change, which can lead back here through resizeEvent. Maximizing once
    // also leaves the operator free to restore the window later.
    maximized_once_ = true;
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  if (rescaled) setFont(scale_.WindowFont());
  // These three change only the extra label models, so they must come before the loop that copies
  // models into widgets.
  RenderCapture();
  RenderPortDevice();
  RenderUploadFile();
  for (auto& view : views_) view->Render(scale_, rescaled);
  RenderCaptureTips();
  // The run button is the window's first focus, once it can take it.
  if (!focus_given_ && activated_) {
    // While the control's panel is hidden, isVisible is false and the next Render tries again.
    // After it succeeds once, the focus is left to the operator.
    if (QWidget* w = Widget(ui.ActiveControl); w != nullptr && w->isVisible()) {
      w->setFocus(Qt::OtherFocusReason);
      focus_given_ = true;
    }
  }
}

QWidget* Form1Window::Widget(const std::string& name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second->widget();
}

// Gives nullptr for an unknown name and also for a control of another kind, as qobject_cast passes
// null through.
QPushButton* Form1Window::Button(const std::string& name) const { return qobject_cast<QPushButton*>(Widget(name)); }

QLabel* Form1Window::Label(const std::string& name) const { return qobject_cast<QLabel*>(Widget(name)); }

QLabel* Form1Window::CaptureWhereLabel() const { return capture_where_view_->label(); }

QLabel* Form1Window::PortDeviceLabel() const { return port_device_view_->label(); }

QLabel* Form1Window::UploadFileLabel() const { return upload_file_view_->label(); }

void Form1Window::SetVirtualUnitNote(const std::string& text) {
  virtual_unit_.caption = text;
  // An empty text takes the note away.
  virtual_unit_.visible = !text.empty();
  Render();
}

QLabel* Form1Window::VirtualUnitLabel() const { return virtual_unit_view_->label(); }

}  // namespace tvu::gui
