// tvuflash-gui --station PROFILE as the line starts it, and the station view opened from the
// main window: the profile and what the command line overrides, a refused profile, the demo line.
#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "qt/form1_window.h"
#include "qt/station/station_window.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

namespace {

// Replaces the file's content with the text byte for byte, without line-end translation; the
// stream closes on return, so a process started next reads the whole text.
void WriteText(const QString& path, const std::string& text) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << text;
}

// How a run ended: the exit code, or -1 for a crash or a run that did not end in time, and what it
// wrote to standard error.
struct Ended {
  int code = -1;
  QString err;
};

// The window program in its own process on the offscreen platform, its home in `dir`.
Ended RunGui(const QTemporaryDir& dir, const QStringList& args, int timeout_ms) {
  QProcess gui;
  // Starts from the test's own environment so that search paths and the like stay, and drops a
  // data directory set there, which would otherwise reach the program.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", dir.filePath("home"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_DATA_HOME", dir.filePath("xdg-data"));
  env.remove("TVUFLASH_DATA_DIR");
  gui.setProcessEnvironment(env);
  gui.setWorkingDirectory(dir.path());
  gui.start(TVU_GUI_PATH, args);
  // Also false when the program could not be started. After the kill a second wait lets the
  // process end before its QProcess is destroyed.
  if (!gui.waitForFinished(timeout_ms)) {
    gui.kill();
    gui.waitForFinished();
    return {-1, "did not end"};
  }
  return {gui.exitStatus() == QProcess::NormalExit ? gui.exitCode() : -1, QString::fromUtf8(gui.readAllStandardError())};
}

// One JSON value for each line that is not empty. A file that does not exist gives an empty list,
// which the refused profile test counts on; a line that is not JSON throws.
std::vector<nlohmann::json> Records(const QString& path) {
  std::vector<nlohmann::json> records;
  std::ifstream in(path.toStdString());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) records.push_back(nlohmann::json::parse(line));
  }
  return records;
}

}  // namespace

class StationProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void profileAndCommandLineSetTheStationUp() {
    StationProfile p;
    p.path = "/lines/line3.json";
    p.name = "Line 3";
    p.image = "/lines/fw.h86";
    p.image_sha256 = std::string(64, 'b');
    p.simulate = 4;
    p.baud = 57600;
    p.count = 2;
    p.give_up_after = 40;
    p.max_resends = 9;
    p.record = "/lines/units.jsonl";
    p.data_dir = "/lines/data";
    p.sounds = false;
    p.locked = true;
    p.has_serials = true;
    p.serials.ask = true;

    // Default options stand for a command line that overrides nothing, so the profile's values
    // come through; the reconnect time, not set in the profile here, comes from these options.
    WindowOptions none;
    gui::StationWindowSetup s = gui::SetupFromProfile(p, none);
    QCOMPARE(QString::fromStdString(s.line_name), QString("Line 3"));
    QCOMPARE(s.simulate, 4);
    QCOMPARE(s.baud, 57600);
    QCOMPARE(s.count, 2);
    QCOMPARE(s.limits.give_up_after_seconds, 40);
    QCOMPARE(s.limits.max_resends, 9);
    QCOMPARE(s.limits.reconnect_within_seconds, none.reconnect_within);
    QCOMPARE(s.record, p.record);
    QCOMPARE(s.data_dir, p.data_dir);
    QVERIFY(!s.sounds && s.locked && s.serials.ask);
    QVERIFY(!s.fast);

    WindowOptions given;
    given.record = "b.jsonl";
    given.data_dir = "/elsewhere";
    given.fast_transfer = true;
    given.on_record = "cat";
    s = gui::SetupFromProfile(p, given);
    QCOMPARE(s.record, std::string("b.jsonl"));
    QCOMPARE(s.data_dir, std::string("/elsewhere"));
    QCOMPARE(s.on_record, std::string("cat"));
    QVERIFY(s.fast);
    QVERIFY(s.locked);  // the command line cannot open a locked line
  }

  // Each case must end with code 2, a message naming the cause and no record. The firmware file
  // itself is valid, so the refusal comes from the profile alone.
  void refusedProfileSaysItsLineBeforeAnyPortOpens() {
    QTemporaryDir dir;
    WriteHexFile(dir.filePath("fw.h86").toStdString(), 10);
    struct Case {
      const char* name;
      std::string profile;
      const char* says;
    };
    const Case cases[] = {
        {"no JSON", "{\n  \"simulate\": 2,\n  \"image\": \"fw.h86\"\n  \"count\": 1\n}\n", "line.json:4"},
        {"another image", "{\"simulate\": 2, \"image\": \"fw.h86\", \"image_sha256\": \"" + std::string(64, 'c') + "\"}",
         "SHA-256"},
        {"no image", "{\"simulate\": 2, \"image\": \"missing.h86\"}", "missing.h86"},
    };
    for (const Case& c : cases) {
      WriteText(dir.filePath("line.json"), c.profile);
      const Ended e = RunGui(dir, {"--station", dir.filePath("line.json"), "--record", dir.filePath("units.jsonl")}, 60000);
      QVERIFY2(e.code == 2, qPrintable(QString(c.name) + ": " + QString::number(e.code) + " " + e.err));
      QVERIFY2(e.err.contains(c.says), qPrintable(QString(c.name) + ": " + e.err));
      QVERIFY2(Records(dir.filePath("units.jsonl")).empty(), c.name);
    }
  }

  void mainWindowOpensTheStationView() {
    GuiFixture f;
    QVERIFY(f.Start());
    QAction* open = f.window().findChild<QAction*>("OpenStationView");
    QVERIFY(open != nullptr);
    QVERIFY(f.window().actions().contains(open));
    // A keyboard shortcut fires in the active window, so the key is sent once the window has
    // become active.
    f.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window()));
    QTest::keyClick(&f.window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(f.program().station() != nullptr);
    gui::StationWindow& station = *f.program().station();
    QVERIFY(station.view().isVisible());
    // The open window: a profile is chosen there, and a locked one does not lock it.
    QVERIFY(station.view().profile_button()->isVisible());
    QTemporaryDir dir;
    WriteHexFile(dir.filePath("fw.h86").toStdString(), 10);
    WriteText(dir.filePath("line.json"), "{\"name\": \"Line 7\", \"simulate\": 3, \"image\": \"fw.h86\", \"locked\": true}");
    QVERIFY(station.OpenProfile(dir.filePath("line.json").toStdString()));
    // One tile for each of the 3 simulated units.
    QCOMPARE(station.view().tile_count(), std::size_t{3});
    QVERIFY(station.view().profile_button()->isVisible());
    QVERIFY2(station.view().header()->text().startsWith(QString("Line 7 \u2014 fw.h86")),
             qPrintable(station.view().header()->text()));
  }
};

// The demo line as the README runs it: 4 virtual units at the line's pace, about two minutes.
class StationDemoTest : public QObject {
  Q_OBJECT

 private slots:
  void demoProfileWritesFourSuccessfulRecords() {
    QTemporaryDir dir;
    // The record path is relative and lands in the temporary directory, RunGui's working
    // directory. Six minutes are allowed for a run of about two.
    const Ended e = RunGui(dir, {"--station", TVU_DEMO_PROFILE_PATH, "--record", "b.jsonl", "--data-dir", dir.filePath("data")},
                           360000);
    QVERIFY2(e.code == 0, qPrintable(QString::number(e.code) + " " + e.err));
    const std::vector<nlohmann::json> records = Records(dir.filePath("b.jsonl"));
    QCOMPARE(records.size(), std::size_t{4});
    std::set<std::string> ports;
    for (const auto& r : records) {
      QCOMPARE(QString::fromStdString(r["result"].get<std::string>()), QString("success"));
      QVERIFY(r["verified"].get<bool>());
      ports.insert(r["port"].get<std::string>());
    }
    // Four records with a port used twice would leave three names in the set, so this shows that
    // each unit was done once.
    QCOMPARE(ports, (std::set<std::string>{"sim1", "sim2", "sim3", "sim4"}));
    // Checks the same file against the record schema with a script, which needs python3 on the
    // path; its error output becomes the failure message.
    QProcess schema;
    schema.start("python3", {TVU_SOURCE_DIR "/tests/e2e/lib/check_records.py", TVU_SOURCE_DIR "/docs/record.schema.json",
                             dir.filePath("b.jsonl")});
    QVERIFY(schema.waitForFinished(60000));
    QVERIFY2(schema.exitCode() == 0, schema.readAllStandardError().constData());
  }
};

static Register<StationProgramTest> registered("StationProgramTest");
static Register<StationDemoTest> registered_demo("StationDemoTest");

}  // namespace tvu::gui_test

#include "station_program_test.moc"
