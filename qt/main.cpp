// tvuflash-gui: the operator's desktop window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <iostream>

#include "app/data_dir.h"
#include "app/tform1.h"
#include "qt/form1_window.h"
#include "qt/glyphs.h"
#include "qt/gui_program.h"
#include "qt/screenshot_tour.h"
#include "qt/station/station_program.h"
#include "firmware/image_origin.h"
#include "tvu_build_info.h"


int main(int argc, char** argv) {
  using namespace tvu;
  std::vector<std::string> args(argv + 1, argv + argc);
  gui::GuiOptions options;
  std::string error;
  bool help = false;
  if (!gui::ParseGuiOptions(args, options, error, help)) {
    std::cerr << "tvuflash-gui: " << error << "\n" << gui::GuiUsage();
    return 2;
  }
  if (help) {
    std::cout << gui::GuiUsage();
    return 0;
  }
  if (options.version) {
    std::cout << firmware::VersionWithImagesNote(VersionLine("tvuflash-gui")) << "\n";
    return 0;
  }
  options.program_path = ProgramFilePath(argv[0]);

  QApplication app(argc, argv);
  gui::SetUpApplication();

  try {
    if (!options.station.empty()) return gui::RunStationProgram(options);
    gui::GuiProgram program(options);
    if (!options.screenshot_dir.empty()) return gui::RunScreenshotTour(program, options.screenshot_dir);
    program.window().show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    // Start-up failures (a settings file that cannot be read, no pseudo-terminal): one box.
    QMessageBox::critical(nullptr, kApplicationTitle, QString::fromStdString(e.what()));
    return 1;
  }
}
