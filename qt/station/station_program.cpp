#include "qt/station/station_program.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <iostream>

#include "qt/station/station_window.h"
#include "station/station_profile.h"

namespace tvu::gui {

int RunStationProgram(const WindowOptions& options) {
  const bool unattended = QGuiApplication::platformName() == QStringLiteral("offscreen");
  StationProfile profile;
  std::string error;
  if (!LoadStationProfile(options.station, profile, error)) {
    std::cerr << "tvuflash-gui: error: " << error << std::endl;
    if (!unattended) QMessageBox::critical(nullptr, QStringLiteral("TVUflash station"), QString::fromStdString(error));
    return 2;
  }
  StationWindow station(SetupFromProfile(profile, options), options);
  bool refused = false;
  if (unattended) {
    station.error_box = [&](const std::string& e) { std::cerr << "tvuflash-gui: error: " << e << std::endl; };
    station.on_finished = [] { QCoreApplication::quit(); };
    QTimer::singleShot(0, &station, [&] {
      station.Start();
      if (!station.running()) {
        refused = true;
        QCoreApplication::quit();
      }
    });
  }
  station.view().show();
  QApplication::exec();
  if (refused || !station.problem().empty()) return 2;
  StationRun* run = station.run();
  if (run == nullptr) return 1;
  if (unattended) {
    // What each port did, as the command line's summary counts it.
    for (std::size_t i = 0; i < run->port_count(); ++i) {
      const PortStatus& p = run->status(i);
      char text[160];
      std::snprintf(text, sizeof text, "%s: %d ok, %d failed, %.2f ms/block", p.label.c_str(), p.ok, p.failed,
                    run->port(i).MsPerBlock());
      std::cout << text << "\n";
    }
    std::cout << run->FiguresLine() << std::endl;
  }
  return !run->any_failed() ? 0 : 1;
}

}  // namespace tvu::gui
