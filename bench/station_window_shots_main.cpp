// The station window's pictures for the docs: 4 and 16 ports (one unit behind a bad cable, one
// whose every upload fails, one port with no unit, the rest plain) and production mode, each
// taken once the tiles show the mix. bench/station_window_shots.sh runs it under xvfb-run.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <iostream>
#include <pty.h>
#include <unistd.h>

#include "qt/station/station_window.h"

namespace {

using tvu::PortPhase;
using tvu::gui::StationWindow;
using tvu::gui::StationWindowSetup;

bool Mixed(StationWindow& w, std::size_t cable, std::size_t failing) {
  tvu::StationRun* run = w.run();
  if (run == nullptr) return false;
  const auto& f = run->status(failing);
  bool working = false;
  for (std::size_t i = 0; i < run->port_count(); ++i) working = working || run->status(i).phase == PortPhase::Sending;
  return run->status(cable).check_cable && !f.last_result.empty() && f.last_result != "success" &&
         !tvu::gui::UnitInProgress(f.phase) && working;
}

bool Shoot(StationWindowSetup s, std::size_t cable, std::size_t failing, const std::string& file) {
  StationWindow w(std::move(s));
  w.error_box = [](const std::string& e) { std::cerr << "error: " << e << "\n"; };
  w.view().sounds().bell = [] {};
  w.view().resize(1366, 768);
  w.view().show();
  if (!QTest::qWaitForWindowExposed(&w.view())) return false;
  w.Start();
  if (!w.running()) return false;
  const bool mixed = QTest::qWaitFor([&] { return Mixed(w, cable, failing); }, 120000);
  if (!mixed) std::cerr << file << ": taken before the tiles showed every colour\n";
  QTest::qWait(100);
  const bool saved = w.view().grab().save(QString::fromStdString(file));
  w.Stop();
  return saved;
}

StationWindowSetup Line(const std::string& image, const std::string& data, int ports, const std::string& empty) {
  StationWindowSetup s;
  s.image = image;
  s.data_dir = data;
  s.simulate = ports - 1;
  s.baud = 57600;
  s.fast = true;
  s.count = 0;
  s.limits.give_up_after_seconds = 30;
  s.limits.max_resends = 3;
  for (int i = 0; i < s.simulate; ++i) {
    tvu::sim::UnitOptions u;
    u.erase_ms = 100;
    u.restart_ms = 300;
    s.units.push_back(u);
  }
  s.units[static_cast<std::size_t>(ports - 3)].corrupt_every = 3;      // struggles, passes
  s.units[static_cast<std::size_t>(ports - 2)].corrupt_fraction = 1;   // every block damaged: fails
  s.ports = {empty};
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::cerr << "usage: tvu_station_window_shots IMAGE SCREENSHOT_DIR\n";
    return 2;
  }
  const std::string image = argv[1], dir = argv[2];
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  const std::string data = work.path().toStdString();
  int master = -1, slave = -1;
  char empty[256] = {};
  if (openpty(&master, &slave, empty, nullptr, nullptr) != 0) return 1;
  bool ok = true;
  ok = Shoot(Line(image, std::string(data) + "/a", 4, empty), 1, 2, dir + "/station-4-ports.png") && ok;
  ok = Shoot(Line(image, std::string(data) + "/b", 16, empty), 13, 14, dir + "/station-16-ports.png") && ok;
  StationWindowSetup locked = Line(image, std::string(data) + "/c", 4, empty);
  locked.line_name = "Line 3";
  locked.locked = true;
  locked.serials.ask = true;
  ok = Shoot(locked, 1, 2, dir + "/station-production.png") && ok;
  close(slave);
  close(master);
  return ok ? 0 : 1;
}
