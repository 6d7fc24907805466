// Start-up to the first frame of a window, offscreen: `tvu_first_frame` shows the program's
// window (as tvuflash-gui does, with --data-dir in an empty folder), `tvu_first_frame --minimal`
// a minimal Qt Widgets window of a label and two buttons for the peer figure. Each quits once its
// window has been painted the first time; time and memory are the whole process's, measured from
// outside (GNU time, or any tool that times a command).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "qt/form1_window.h"
#include "qt/gui_program.h"

namespace {

// Quits the application after the watched window's first paint has been handled.
class QuitAfterFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

int Minimal() {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel("Ready"));
  layout->addWidget(new QPushButton("Start"));
  layout->addWidget(new QPushButton("Close"));
  QuitAfterFirstPaint quit;
  window.installEventFilter(&quit);
  window.show();
  return QApplication::exec();
}

int ProgramWindow(const std::string& data_dir) {
  tvu::gui::SetUpApplication();
  tvu::gui::GuiOptions options;
  std::string error;
  bool help = false;
  if (!tvu::gui::ParseGuiOptions({"--data-dir", data_dir}, options, error, help)) {
    std::cerr << error << "\n";
    return 2;
  }
  tvu::gui::GuiProgram program(options);
  QuitAfterFirstPaint quit;
  program.window().installEventFilter(&quit);
  program.window().show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool minimal = argc > 1 && std::strcmp(argv[1], "--minimal") == 0;
  const std::string data_dir = !minimal && argc > 2 && std::strcmp(argv[1], "--data-dir") == 0 ? argv[2] : "/tmp";
  QApplication app(argc, argv);
  return minimal ? Minimal() : ProgramWindow(data_dir);
}
