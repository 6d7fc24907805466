/*
 * Builds the main window around a shared view core and keeps its widgets equal to TForm1's models.
 * The constructor gives core_ hooks that lead back here for message boxes, dialogs, the timer and
 * rendering; core_ then names the controls to Builder, which makes their views. views_ owns the
 * views and by_name_ finds them. Show, tick and close events go to core_, while a resize goes
 * through Relayout(), which sets the scale and rescaled_, to Render(), which hands both to every
 * view.
 */
#include "qt/form1_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include "qt/form2_dialog.h"
#include "qt/glyphs.h"
#include "qt/help_window.h"

namespace tvu::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Each control's view, made as the shared control list names them.
class Form1Window::Builder final : public Form1ViewBuilder {
 public:
  explicit Builder(Form1Window& w) : w_(w) {}
  void Label(TLabel& l) override { Keep(std::make_unique<LabelView>(l, ParentOf(l))); }
  void Picture(TPicture& p) override { Keep(std::make_unique<PictureView>(p, ParentOf(p), kLogoResource)); }
  void Memo(TMemo& m) override { Keep(std::make_unique<MemoView>(m, ParentOf(m))); }
  void Box(TGroupBox& g) override { Keep(std::make_unique<GroupBoxView>(g, ParentOf(g))); }
  void Combo(TComboBox& c) override { Keep(std::make_unique<ComboView>(c, ParentOf(c), true)); }
  void Gauge(TGauge& g) override { Keep(std::make_unique<GaugeView>(g, ParentOf(g))); }
  void Edit(TEdit& e) override { Keep(std::make_unique<EditView>(e, ParentOf(e), [] {})); }
  void Button(TButton& b, std::function<void()> click) override {
    Keep(std::make_unique<ButtonView>(b, ParentOf(b), std::move(click)));
  }

 private:
  QWidget* ParentOf(const Control& c) const {
    if (c.parent.empty()) return w_.canvas_;
    // at() throws for a parent that has no view yet, so a box must be named to the builder before
    // the controls inside it.
    return w_.by_name_.at(c.parent)->widget();
  }
  void Keep(std::unique_ptr<ControlView> view) {
    // This comes before the move, which empties `view`. The raw pointer stays good when views_
    // grows, as only the unique_ptr moves; a repeated name would lead to the later view.
    w_.by_name_[view->control().name] = view.get();
    w_.views_.push_back(std::move(view));
  }
  Form1Window& w_;
};

// core_ is constructed before scale_, views_ and by_name_, so no hook may run until the
// constructor's body does.
Form1Window::Form1Window(TForm1& form, QWidget* parent)
    : QWidget(parent),
      form_(form),
      canvas_(new QWidget(this)),
      core_(form,
            Form1ViewHooks{
                .show_error = [this](const std::string& m) { ShowError(m); },
                .show_warning = [this](const std::string& m) { ShowWarning(m); },
                .ask_yes_no = [this](const std::string& q) { return AskYesNo(q); },
                .show_file_chooser = [this] { file_chooser().Exec(scale_); },
                .show_help = [this](int context) { help().ShowTopic(context); },
                .process_messages = [] { QCoreApplication::processEvents(); },
                .close = [this] { close(); },
                .render = [this] { Render(); },
                .start_timer = [this] { timer_.start(); },
                .click_after_tick =
                    [this](Form1Handler handler) { QTimer::singleShot(0, this, [this, handler] { core_.Click(handler); }); },
            },
            "\u2192 ") {
  setObjectName("Form1");
  setWindowIcon(QIcon(kAppIconResource));
  setMinimumSize(kDesignWidth, kDesignHeight);
  canvas_->setObjectName("Form1Design");

  // The public callbacks are looked up at each call, so they can be set after construction; an
  // unset one gives an empty answer.
  core_.on_activated = [this] {
    if (on_activated) on_activated();
  };
  core_.describe_port = [this](int n) { return describe_port ? describe_port(n) : PortDevice{}; };
  core_.port_problem = [this] { return port_problem ? port_problem() : std::vector<std::string>{}; };
  core_.records_waiting = [this] { return records_waiting ? records_waiting() : std::string(); };

  timer_.setInterval(50);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { core_.Tick(); });

  BuildViews();
  resize(kDesignWidth, kDesignHeight);
  // A hidden widget gets its resize event only when it is shown, so the first layout is made by
  // hand.
  Relayout();
  Render();
}

Form1Window::~Form1Window() { timer_.stop(); }

Form2Dialog& Form1Window::file_chooser() {
  if (!form2_) form2_ = std::make_unique<Form2Dialog>(*form_.Form2, [this](const std::string& m) { ShowError(m); }, this);
  return *form2_;
}

HelpWindow& Form1Window::help() {
  if (help_ == nullptr) help_ = new HelpWindow(this);
  return *help_;
}

void Form1Window::BuildViews() {
  Builder builder(*this);
  core_.BuildViews(builder);
}

void Form1Window::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A show event comes again after the window was hidden, but start-up must run once.
  if (!core_.Activated()) core_.Activate();
}

void Form1Window::ShowError(const std::string& message) {
  if (error_box) {
    error_box(message);
    return;
  }
  // While the box is open its own event loop keeps a started timer_ ticking, so core_.Tick() can
  // run before this returns.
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
  Relayout();
  Render();
}

void Form1Window::Relayout() {
  const DesignScale scale = DesignScale::ToFit(width(), height());
  // A window of 1143 x 1000 gives factors 1.5 and 1.72; the smaller one makes the canvas 1143 x
  // 870, placed at (0, 65). With an unchanged factor only the canvas moves, since the views'
  // places are relative to it. rescaled_ is never cleared here, so a change not yet rendered is
  // kept.
  if (!(scale == scale_)) {
    scale_ = scale;
    rescaled_ = true;
  }
  const int w = scale_.Px(kDesignWidth);
  const int h = scale_.Px(kDesignHeight);
  canvas_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void Form1Window::closeEvent(QCloseEvent* e) {
  if (!core_.CloseBoxClicked()) {
    e->ignore();  // the operator chose to let the upload go on
    return;
  }
  timer_.stop();
  if (help_ != nullptr) help_->close();
  e->accept();
}

void Form1Window::RenderCaptureTips() {
  const bool on = form_.capture->On();
  const QString tip = on ? Q("Capture log: " + form_.capture->path()) : QString();
  if (QLabel* l = Label("Label11"); l != nullptr && l->toolTip() != tip) l->setToolTip(tip);
  if (QPushButton* b = Button("BtnCaptureFile"); b != nullptr && b->toolTip() != tip) b->setToolTip(tip);
}

void Form1Window::Render() {
  const bool rescaled = rescaled_;
  // The flag is cleared before the work, so that a resize event during this call, as from
  // maximising, can set it anew.
  rescaled_ = false;
  const Form1Controls& ui = form_.ui;
  if (windowTitle() != Q(ui.Caption)) setWindowTitle(Q(ui.Caption));
  if (ui.Maximized && !maximized_once_) {
    maximized_once_ = true;
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  if (rescaled) setFont(scale_.WindowFont());
  // This runs before the views, so what it changes in the models shows in the same pass.
  core_.UpdateOwnLines();
  for (auto& view : views_) view->Render(scale_, rescaled);
  // The tips follow the views, because LabelView::Render() sets the label's tooltip itself
  // whenever it refits.
  RenderCaptureTips();
  // The run button is the window's first focus, once it can take it.
  if (!focus_given_ && core_.Activated()) {
    // Tried at each Render() until the widget is visible, then not again, so the focus is not
    // taken from where the operator has put it.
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

// qobject_cast gives nullptr for a control of another kind as well as for an unknown name.
QPushButton* Form1Window::Button(const std::string& name) const { return qobject_cast<QPushButton*>(Widget(name)); }

QLabel* Form1Window::Label(const std::string& name) const { return qobject_cast<QLabel*>(Widget(name)); }

QLabel* Form1Window::CaptureWhereLabel() const { return Label(Form1ViewCore::kCaptureWhere); }

QLabel* Form1Window::PortDeviceLabel() const { return Label(Form1ViewCore::kPortDevice); }

QLabel* Form1Window::UploadFileLabel() const { return Label(Form1ViewCore::kUploadFile); }

QPushButton* Form1Window::LineStopButton() const { return Button(Form1ViewCore::kLineStop); }

void Form1Window::SetVirtualUnitNote(const std::string& text) { core_.SetVirtualUnitNote(text); }

QLabel* Form1Window::VirtualUnitLabel() const { return Label(Form1ViewCore::kVirtualUnit); }

}  // namespace tvu::gui
