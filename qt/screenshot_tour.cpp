#include "qt/screenshot_tour.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <functional>
#include <iostream>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "qt/gui_program.h"
#include "qt/help_window.h"

namespace tvu::gui {
namespace {

class Tour {
 public:
  Tour(GuiProgram& program, const std::string& out_dir)
      : program_(program), window_(program.window()), form_(program.form()), out_(QString::fromStdString(out_dir)) {}

  int Run();

 private:
  // Lets the program run (ticks, the virtual unit) until `done` or the time is up.
  bool WaitFor(const std::function<bool()>& done, int timeout_ms, const char* what) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
      if (deadline.hasExpired()) {
        std::cerr << "screenshot tour: timed out " << what << std::endl;
        ok_ = false;
        return false;
      }
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(2);
    }
    return true;
  }
  void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(2);
    }
  }
  void Save(const QPixmap& picture, const char* name) {
    const QString path = QDir(out_).filePath(name);
    if (!picture.save(path)) {
      std::cerr << "screenshot tour: cannot write " << path.toStdString() << std::endl;
      ok_ = false;
    } else {
      std::cout << path.toStdString() << std::endl;
    }
  }
  void Grab(const char* name) { Save(window_.grab(), name); }
  // A dialog over the window, as the operator sees it, with a plain title bar (the virtual
  // display has no window manager to draw one).
  QPixmap Over(QWidget& dialog) {
    QPixmap base = window_.grab();
    const QPixmap top = dialog.grab();
    QPainter p(&base);
    p.fillRect(base.rect(), QColor(0, 0, 0, 60));
    const int bar = 26;
    const QPoint at((base.width() - top.width()) / 2, (base.height() - top.height() + bar) / 2);
    const QRect title(at.x(), at.y() - bar, top.width(), bar);
    p.fillRect(title, QColor(28, 70, 119));
    p.setPen(Qt::white);
    QFont font = dialog.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(title.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, dialog.windowTitle());
    p.drawPixmap(at, top);
    p.setPen(QColor(28, 70, 119));
    p.drawRect(QRect(title.topLeft(), QSize(top.width() - 1, top.height() + bar - 1)));
    return base;
  }
  void ChooseInDialog();
  void PortFailure();

  GuiProgram& program_;
  Form1Window& window_;
  TForm1& form_;
  QString out_;
  bool ok_ = true;
};

void Tour::ChooseInDialog() {
  Form2Dialog& d = window_.file_chooser();
  // The type list as it starts: all input files.
  const auto items = d.DirectoryList()->findItems("Firmware", Qt::MatchExactly);
  if (!items.isEmpty()) emit d.DirectoryList()->itemDoubleClicked(items.first());
  if (d.FileList()->count() > 0) emit d.FileList()->itemClicked(d.FileList()->item(0));
  QTimer::singleShot(400, &d, [this, &d] {
    Save(Over(d), "file-chooser.png");
    if (d.OkButton()->isVisible()) {
      d.OkButton()->click();
    } else {
      std::cerr << "screenshot tour: no .h86 file in Firmware" << std::endl;
      ok_ = false;
      d.CancelButton()->click();
    }
  });
}

// A port that does not open (COM5, named by TVUFLASH_COM5 as a device that is not there): the
// panel's report with the way back, under the box that says which device and why.
void Tour::PortFailure() {
  const std::string device = qEnvironmentVariable("TVUFLASH_COM5").toStdString();
  if (device.empty() || QFileInfo::exists(QString::fromStdString(device))) {
    std::cerr << "screenshot tour: no absent device for COM5 (TVUFLASH_COM5)" << std::endl;
    ok_ = false;
    return;
  }
  std::string said;
  window_.error_box = [&said](const std::string& m) { said = m; };
  form_.ui.CommPortBox.SelectText("5");
  window_.Render();
  window_.Button("Btn2Upload")->click();
  WaitFor([this, &said] { return form_.Idle() && !said.empty(); }, 10000, "for the port to fail");
  window_.error_box = nullptr;
  Settle(300);
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), QString::fromStdString(said),
                  QMessageBox::Ok, &window_);
  box.show();
  Settle(300);
  Save(Over(box), "port-failure.png");
  box.close();
  window_.Button("BtnBackToStart")->click();
  form_.ui.CommPortBox.SelectText("1");
  window_.Render();
}

int Tour::Run() {
  window_.show();
  WaitFor([this] { return window_.timer().isActive(); }, 5000, "for the window to start");
  // A fixed size, so that the pictures do not depend on the screen.
  window_.setWindowState(Qt::WindowNoState);
  window_.resize(1024, 768);
  Settle(600);
  Grab("opening.png");
  PortFailure();

  // With the capture log on, the window shows where it is written.
  window_.Button("BtnCaptureFile")->click();
  form_.ui.BaudRateBox.SelectText("38400");
  window_.Button("Btn2Upload")->click();
  WaitFor([this] { return form_.ReadyForInput(); }, 10000, "for the port");
  QTimer::singleShot(500, &window_, [this] { ChooseInDialog(); });
  window_.Button("BtnChooseFile")->click();
  WaitFor([this] { return form_.ReadyToStart(); }, 30000,
          "for the file to be prepared");
  Settle(300);
  window_.Button("BtnStartRun")->click();
  WaitFor([this] { return form_.v.BlockTotal > 0 && form_.v.BlockNumber * 5 >= form_.v.BlockTotal * 2; }, 300000,
          "for the upload to get going");
  Grab("upload-progress.png");
  WaitFor([this] { return form_.Idle() && form_.Offered().back_to_start; }, 400000,
          "for the upload to end");
  Settle(300);
  Grab("upload-complete.png");

  window_.Button("BtnBackToStart")->click();
  window_.Button("BtnCaptureFile")->click();
  program_.StartVirtualUnit(true, true);
  window_.Button("BtnBoot")->click();
  if (WaitFor([this] { return form_.Idle() && form_.Offered().go_on; }, 10000, "for the jumper instructions")) {
    window_.Button("BtnGoOn")->click();
    WaitFor([this] { return form_.Idle() && form_.v.Outcome.ended(); }, 400000,
            "for the factory upload to end");
  }
  Settle(300);
  Grab("factory-complete.png");

  window_.Button("BtnBackToStart")->click();
  window_.Button("BtnHelp")->click();
  HelpWindow& help = window_.help();
  help.resize(640, 560);
  Settle(400);
  Save(help.grab(), "help.png");
  help.close();

  // A run that did not end in time must not leave the tour waiting at the question box.
  window_.question_box = [](const std::string&) { return true; };
  window_.Button("BtnClose")->click();
  Settle(100);
  return ok_ ? 0 : 3;
}

}  // namespace

int RunScreenshotTour(GuiProgram& program, const std::string& out_dir) {
  QDir().mkpath(QString::fromStdString(out_dir));
  Tour tour(program, out_dir);
  return tour.Run();
}

}  // namespace tvu::gui
