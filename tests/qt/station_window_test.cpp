// The station driven through the Qt window: virtual units on pseudo-terminals of the test, one
// behind a bad cable, one whose upload fails, one port with no unit at all, and the rest plain.
// Checked: the tiles, the figures above them, the record file (against the records' schema and
// against what the command line writes for the same units) and what each unit's flash holds.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "qt/station/station_window.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

using gui::PortTile;
using gui::StationWindow;
using gui::StationWindowSetup;
using gui::TileTone;

namespace {

// Home, settings and data in a temporary directory, as for the single-unit window.
class StationEnv {
 public:
  StationEnv() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TVUFLASH_DATA_DIR"}) {
      old_.emplace_back(name, qgetenv(name));
    }
    qputenv("HOME", dir.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath("xdg-data").toLocal8Bit());
    qunsetenv("TVUFLASH_DATA_DIR");
  }
  ~StationEnv() {
    for (const auto& [name, value] : old_) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

  QTemporaryDir dir;

 private:
  std::vector<std::pair<const char*, QByteArray>> old_;
};

// A port whose device is there but no unit is connected: a pseudo-terminal nobody answers on.
class EmptyPort {
 public:
  EmptyPort() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
  }
  ~EmptyPort() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  const std::string& path() const { return path_; }

 private:
  int master_ = -1, slave_ = -1;
  std::string path_;
};

sim::UnitOptions QuickUnit() {
  sim::UnitOptions u;
  u.pacing = false;
  u.erase_ms = 50;
  u.restart_ms = 100;
  return u;
}

std::vector<nlohmann::json> ReadRecords(const std::string& path) {
  std::vector<nlohmann::json> records;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) records.push_back(nlohmann::json::parse(line));
  }
  return records;
}

QString SchemaProblem(const std::string& record_file) {
  QProcess schema;
  schema.start("python3", {TVU_SOURCE_DIR "/tests/e2e/lib/check_records.py", TVU_SOURCE_DIR "/docs/record.schema.json",
                           QString::fromStdString(record_file)});
  if (!schema.waitForFinished(60000)) return "the schema check did not end";
  if (schema.exitStatus() == QProcess::NormalExit && schema.exitCode() == 0) return {};
  return QString::fromUtf8(schema.readAllStandardError() + schema.readAllStandardOutput());
}

bool PortDone(StationWindow& w, std::size_t i) { return w.run() && w.run()->status(i).phase == PortPhase::Done; }

}  // namespace

class StationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void stationRunsItsUnits_data() {
    QTest::addColumn<int>("ports");
    QTest::newRow("4 ports") << 4;
    QTest::newRow("16 ports") << 16;
  }

  // The last three ports are the odd ones: a bad cable, a failing upload, no unit.
  void stationRunsItsUnits() {
    QFETCH(int, ports);
    StationEnv env;
    const std::vector<std::uint8_t> data = WriteHexFile(env.Path("fw.h86"), 20);
    EmptyPort empty;
    QVERIFY(!empty.path().empty());
    const int units = ports - 1;
    const std::size_t cable = static_cast<std::size_t>(ports - 3), failing = cable + 1, nobody = cable + 2;

    StationWindowSetup s;
    s.image = env.Path("fw.h86");
    s.simulate = units;
    for (int i = 0; i < units; ++i) s.units.push_back(QuickUnit());
    s.units[cable].corrupt_every = 3;          // a damaged block in three: every unit struggles
    // The third unit refuses its fifth block (the unit counts the blocks of all its units).
    s.units[failing].fail_upload_at_block = 2 * 20 + 5;
    s.ports = {empty.path()};
    s.fast = true;
    s.count = 3;  // three units in a row make a suspect cable
    s.record = env.Path("units.jsonl");
    s.data_dir = env.Path("data");
    s.sounds = true;
    StationWindow w(s);
    std::vector<std::string> errors;
    w.error_box = [&](const std::string& e) { errors.push_back(e); };
    int bells = 0;
    w.view().sounds().bell = [&] { ++bells; };
    w.view().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.view()));
    QTest::keyClick(&w.view(), Qt::Key_F5);
    QVERIFY2(w.running(), w.problem().c_str());
    QCOMPARE(w.view().tile_count(), static_cast<std::size_t>(ports));

    // Every port with a unit does its three units; the empty one goes on waiting.
    auto with_units_done = [&] {
      for (std::size_t i = 0; i < static_cast<std::size_t>(units); ++i) {
        if (!PortDone(w, i)) return false;
      }
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(with_units_done(), 240000);
    QVERIFY(w.running());
    QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());

    for (std::size_t i = 0; i < static_cast<std::size_t>(units); ++i) {
      PortTile* t = w.view().tile(i);
      const QString what = QString::fromStdString(w.run()->status(i).label);
      if (i == cable) {
        QCOMPARE(t->result()->text(), QString("CHECK CABLE"));
        QCOMPARE(t->counts()->text(), QString("3 ok \u00b7 0 failed"));
      } else if (i == failing) {
        QCOMPARE(t->tone(), TileTone::Fail);
        QCOMPARE(t->result()->text(), QString("FAIL"));
        QCOMPARE(t->counts()->text(), QString("2 ok \u00b7 1 failed"));
        // In the command line's own words.
        QCOMPARE(t->why()->text().toStdString(), w.run()->result_line(i));
        QVERIFY2(t->why()->text().startsWith("Result: "), qPrintable(t->why()->text()));
      } else {
        QVERIFY2(t->tone() == TileTone::Pass, qPrintable(what));
        QCOMPARE(t->counts()->text(), QString("3 ok \u00b7 0 failed"));
        QCOMPARE(t->why()->text(), QString());
        QCOMPARE(t->bar()->value(), t->bar()->maximum());
        // What the unit holds is the file, and the rest of its flash is erased.
        const auto& flash = w.line(i).unit()->unit().Flash();
        QVERIFY(std::equal(data.begin(), data.end(), flash.begin()));
        QVERIFY(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(data.size()), flash.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
      }
      QCOMPARE(t->title()->text(), what + QString("  \u00b7  unit 3"));
    }
    PortTile* idle = w.view().tile(nobody);
    QCOMPARE(idle->tone(), TileTone::Waiting);
    QCOMPARE(idle->phase()->text(), QString("waiting for a unit"));
    QCOMPARE(idle->counts()->text(), QString("0 ok \u00b7 0 failed"));

    // The figures: every unit, the failing unit's retries not counted as new units for the yield.
    const gui::FiguresStrip& f = *w.view().figures();
    const int done = 3 * units;
    QCOMPARE(f.units()->text(), QString::number(done));
    QCOMPARE(f.yield()->text(), QString::number(100.0 * (done - 1) / done, 'f', 1) + " %");
    QCOMPARE(f.flagged()->text(), QString::fromStdString(w.run()->status(cable).label));
    QCOMPARE(f.written()->text(), QString::number(done));
    QVERIFY(!f.waiting()->isVisible());
    // A bell for a pass, three for a fail.
    QTRY_COMPARE(bells, (done - 1) + 3);

    // Stopping: the empty port had no unit in progress, so no record.
    QTest::keyClick(&w.view(), Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(!w.running());
    const std::vector<nlohmann::json> records = ReadRecords(s.record);
    QCOMPARE(records.size(), static_cast<std::size_t>(done));
    std::map<std::string, std::vector<std::string>> results;
    for (const auto& r : records) {
      results[r["port"].get<std::string>()].push_back(r["result"].get<std::string>());
      QCOMPARE(QString::fromStdString(r["input_sha256"].get<std::string>()).size(), 64);
      QCOMPARE(r["blocks"].get<int>(), 20);
    }
    QCOMPARE(results.count(w.run()->status(nobody).label), std::size_t{0});
    QCOMPARE(results[w.run()->status(failing).label], (std::vector<std::string>{"success", "success", "upload-failed"}));
    QCOMPARE(results[w.run()->status(cable).label], (std::vector<std::string>(3, "success")));
    QVERIFY(records[0]["resends"].is_number());
    const QString problem = SchemaProblem(s.record);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // A port stopped from its tile, then the window closed during the run: each unit in progress
  // ends as a `stopped` record, as the command line's Ctrl-C ends it.
  void stoppingAPortAndClosingEndUnitsAsStopped() {
    StationEnv env;
    WriteHexFile(env.Path("fw.h86"), 400);
    StationWindowSetup s;
    s.image = env.Path("fw.h86");
    s.simulate = 3;
    s.sim_pacing = true;  // the units take their time: the stop comes in the middle
    s.record = env.Path("units.jsonl");
    s.data_dir = env.Path("data");
    StationWindow w(s);
    std::vector<std::string> errors;
    w.error_box = [&](const std::string& e) { errors.push_back(e); };
    std::vector<std::string> asked;
    bool answer = false;
    w.view().question_box = [&](const std::string& q) {
      asked.push_back(q);
      return answer;
    };
    w.view().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.view()));
    w.Start();
    QVERIFY2(w.running(), w.problem().c_str());
    auto sending = [&](std::size_t i) { return w.run()->status(i).phase == PortPhase::Sending && w.run()->status(i).block > 3; };
    QTRY_VERIFY_WITH_TIMEOUT(sending(0) && sending(1) && sending(2), 60000);

    // F8 on the focused (first) tile stops its port only.
    w.view().tile(0)->setFocus();
    QTest::keyClick(w.view().tile(0), Qt::Key_F8);
    QVERIFY(PortDone(w, 0));
    QVERIFY(!PortDone(w, 1));
    QTRY_COMPARE(w.view().tile(0)->result()->text(), QString("FAIL"));
    QCOMPARE(ReadRecords(s.record).size(), std::size_t{1});

    // Closing asks; No lets the station go on.
    QVERIFY(!w.view().close());
    QCOMPARE(asked.size(), std::size_t{1});
    QVERIFY(w.running());
    QTest::qWait(200);
    QVERIFY(sending(1) && sending(2));
    answer = true;
    QVERIFY(w.view().close());
    QVERIFY(!w.running());
    const std::vector<nlohmann::json> records = ReadRecords(s.record);
    QCOMPARE(records.size(), std::size_t{3});
    for (const auto& r : records) QCOMPARE(QString::fromStdString(r["result"].get<std::string>()), QString("stopped"));
    const QString problem = SchemaProblem(s.record);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // The window's records are the command line's, field for field, but for the program's name,
  // the times, the ids and the devices.
  void recordsEqualTheCommandLines() {
    StationEnv env;
    WriteHexFile(env.Path("fw.h86"), 30);
    QProcess cli;
    cli.start(TVU_CLI_PATH, {"station", QString::fromStdString(env.Path("fw.h86")), "--simulate", "2", "--fast",
                             "--sim-no-pacing", "-q", "--data-dir", QString::fromStdString(env.Path("cli-data")),
                             "--record", QString::fromStdString(env.Path("cli.jsonl"))});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    StationWindowSetup s;
    s.image = env.Path("fw.h86");
    s.simulate = 2;
    s.sim_pacing = false;
    s.fast = true;
    s.record = env.Path("gui.jsonl");
    s.data_dir = env.Path("gui-data");
    StationWindow w(s);
    std::vector<std::string> errors;
    w.error_box = [&](const std::string& e) { errors.push_back(e); };
    bool finished = false;
    w.on_finished = [&] { finished = true; };
    w.Start();
    QVERIFY2(w.running(), w.problem().c_str());
    QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);

    auto comparable = [](std::vector<nlohmann::json> records) {
      std::map<std::string, nlohmann::json> by_port;
      for (auto& r : records) {
        for (const char* f : {"record_id", "started", "ended", "seconds", "device", "port_path", "program"}) r.erase(f);
        by_port[r["port"].get<std::string>()] = r;
      }
      return by_port;
    };
    const auto from_cli = comparable(ReadRecords(env.Path("cli.jsonl")));
    const auto from_gui = comparable(ReadRecords(env.Path("gui.jsonl")));
    QCOMPARE(from_cli.size(), std::size_t{2});
    QCOMPARE(from_gui.size(), std::size_t{2});
    for (const auto& [port, r] : from_cli) {
      QVERIFY2(from_gui.count(port) == 1, port.c_str());
      QVERIFY2(from_gui.at(port) == r, (from_gui.at(port).dump() + "\n" + r.dump()).c_str());
    }
    for (const auto& r : ReadRecords(env.Path("gui.jsonl"))) {
      QVERIFY(QString::fromStdString(r["program"].get<std::string>()).startsWith("tvuflash-gui "));
    }
  }

  // A line that asks for serial numbers: a port waits for its tile's serial, the scanner types it
  // into the focused tile's field and ends with Enter, and the unit's record carries it. A serial
  // the line's pattern refuses is not taken.
  void scannedSerialGoesIntoTheUnitsRecord() {
    StationEnv env;
    WriteHexFile(env.Path("fw.h86"), 10);
    StationWindowSetup s;
    s.image = env.Path("fw.h86");
    s.simulate = 2;
    s.sim_pacing = false;
    s.fast = true;
    s.record = env.Path("units.jsonl");
    s.data_dir = env.Path("data");
    s.serials.ask = true;
    s.serials.pattern = "SN-[0-9]{4}";
    StationWindow w(s);
    std::vector<std::string> errors;
    w.error_box = [&](const std::string& e) { errors.push_back(e); };
    bool finished = false;
    w.on_finished = [&] { finished = true; };
    w.view().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.view()));
    w.view().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view()));
    QVERIFY(w.view().tile(0)->serial()->isVisible());
    w.Start();
    QVERIFY2(w.running(), w.problem().c_str());
    QTRY_COMPARE(w.view().tile(1)->phase()->text(), QString("scan the unit's serial number"));

    auto scan = [&](std::size_t tile, const char* serial) {
      w.view().tile(tile)->setFocus();
      QTest::keyClicks(QApplication::focusWidget(), serial);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    scan(0, "SN-0001");
    scan(1, "sn 2");  // not the line's pattern
    scan(1, "SN-0002");
    QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    std::map<std::string, std::string> serial_of;
    for (const auto& r : ReadRecords(s.record)) {
      QCOMPARE(QString::fromStdString(r["result"].get<std::string>()), QString("success"));
      serial_of[r["port"].get<std::string>()] = r["unit_serial"].get<std::string>();
    }
    QCOMPARE(serial_of, (std::map<std::string, std::string>{{"sim1", "SN-0001"}, {"sim2", "SN-0002"}}));
    const QString problem = SchemaProblem(s.record);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // Records that go on to a server the figures count as waiting while it cannot be reached; the
  // record file keeps them.
  void recordsWaitingShowWhileTheServerIsAway() {
    StationEnv env;
    WriteHexFile(env.Path("fw.h86"), 10);
    StationWindowSetup s;
    s.image = env.Path("fw.h86");
    s.simulate = 2;
    s.sim_pacing = false;
    s.fast = true;
    s.record = env.Path("units.jsonl");
    s.forward = "http://127.0.0.1:9/records";  // the discard port: nothing takes the records
    s.data_dir = env.Path("data");
    StationWindow w(s);
    std::vector<std::string> errors;
    w.error_box = [&](const std::string& e) { errors.push_back(e); };
    bool finished = false;
    w.on_finished = [&] { finished = true; };
    w.view().show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.view()));
    w.Start();
    QVERIFY2(w.running(), w.problem().c_str());
    QTRY_VERIFY_WITH_TIMEOUT(finished, 120000);
    const gui::FiguresStrip& f = *w.view().figures();
    QVERIFY(f.waiting()->isVisible());
    QCOMPARE(f.waiting()->text(), QString("2"));
    QCOMPARE(f.written()->text(), QString("2"));
    QCOMPARE(ReadRecords(s.record).size(), std::size_t{2});
  }

  // An image that is not the one the line is set up for is refused before any port opens.
  void imageWithAnotherDigestIsRefused() {
    StationEnv env;
    WriteHexFile(env.Path("fw.h86"), 10);
    StationWindowSetup s;
    s.image = env.Path("fw.h86");
    s.image_sha256 = std::string(64, 'a');
    s.simulate = 2;
    s.sim_pacing = false;
    s.record = env.Path("units.jsonl");
    s.data_dir = env.Path("data");
    StationWindow w(s);
    std::vector<std::string> errors;
    w.error_box = [&](const std::string& e) { errors.push_back(e); };
    w.Start();
    QVERIFY(!w.running());
    QCOMPARE(errors.size(), std::size_t{1});
    QVERIFY2(errors[0].find("SHA-256") != std::string::npos && errors[0].find(std::string(64, 'a')) != std::string::npos,
             errors[0].c_str());
    QCOMPARE(w.port_count(), std::size_t{0});  // no line was made, no port opened
    QVERIFY(w.view().start_button()->isEnabled());
    QCOMPARE(ReadRecords(s.record).size(), std::size_t{0});
  }
};

static Register<StationWindowTest> registered("StationWindowTest");

}  // namespace tvu::gui_test

#include "station_window_test.moc"
