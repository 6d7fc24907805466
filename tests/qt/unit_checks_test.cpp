// The window's checks of a unit's run: with --require-signature an unsigned or wrongly signed
// input is refused in the file line and the run stays where it was; with --ask-serial and
// --serial-pattern the serial field shows (it is hidden without them), a serial that breaks the
// pattern is refused in the port line, a good one goes into the record, and the same unit again
// is asked about before it is flashed.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/window/form1_view_core.h"
#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {
namespace {

// Chooses Firmware/firmware.h86 in the chooser.
std::string ChooseFirmware(GuiFixture& f) {
  return f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
    QTest::keyClick(d.FilterBox(), Qt::Key_Home);
    for (int i = 0; i < 3; ++i) QTest::keyClick(d.FilterBox(), Qt::Key_Down);
    if (d.FilterBox()->currentText() != "Intel HEX (.h86)") return "type list: " + d.FilterBox()->currentText().toStdString();
    // The chooser opens again where it was last.
    if (d.FileList()->findItems("firmware.h86", Qt::MatchExactly).isEmpty() &&
        !DoubleClickItem(d.DirectoryList(), "Firmware")) {
      return "no Firmware directory";
    }
    if (!ClickItem(d.FileList(), "firmware.h86")) return "file not listed";
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    return "";
  });
}

// Runs minisign; its error output when it fails.
QString Minisign(const QStringList& args) {
  QProcess p;
  p.start("minisign", args);
  p.closeWriteChannel();
  if (!p.waitForFinished(30000)) return "minisign did not end";
  return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

std::vector<nlohmann::json> Records(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

QLineEdit* SerialField(GuiFixture& f) { return qobject_cast<QLineEdit*>(f.Widget(Form1ViewCore::kSerialField)); }

}  // namespace

class UnitChecksTest : public QObject {
  Q_OBJECT

 private slots:
  void unsignedInputIsRefusedInTheFileLine() {
    GuiFixture f;
    const QString dir = f.data_dir();
    const std::string file = f.firmware_dir().toStdString() + "/firmware.h86";
    QVERIFY(!WriteHexFile(file, 20).empty());
    QString problem = Minisign({"-G", "-W", "-p", dir + "/line.pub", "-s", dir + "/line.key"});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    problem = Minisign({"-G", "-W", "-p", dir + "/other.pub", "-s", dir + "/other.key"});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const std::string key = (dir + "/line.pub").toStdString();
    f.UseOptions([key](gui::GuiOptions& o) { o.require_signature = key; });
    QVERIFY(f.Start());
    // No serial rule: the field stays hidden.
    QVERIFY(SerialField(f) != nullptr);
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
    QVERIFY(!SerialField(f)->isVisible());

    // No signature, then one by another key: refused with the reason, the file not converted.
    const QString image = QString::fromStdString(file);
    for (const QString& signer : {QString(), dir + "/other.key"}) {
      if (!signer.isEmpty()) {
        problem = Minisign({"-S", "-s", signer, "-m", image});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
      }
      const std::string report = ChooseFirmware(f);
      QVERIFY2(report.empty(), report.c_str());
      const QString line = f.Label("Label8")->text();
      QVERIFY2(line.startsWith("Refused: "), qPrintable(line));
      QVERIFY2(line.contains(signer.isEmpty() ? "no signature" : "not by the required"), qPrintable(line));
      QCOMPARE(f.Label("Label8")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
      QVERIFY(f.Button("BtnChooseFile")->isVisible());
      QVERIFY(!f.Button("BtnStartRun")->isVisible());
      QVERIFY(!QFile::exists(f.firmware_dir() + "/firmware.TVU"));
    }
    // Signed with the line's key: taken.
    problem = Minisign({"-S", "-s", dir + "/line.key", "-m", image});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const std::string report = ChooseFirmware(f);
    QVERIFY2(report.empty(), report.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
    QVERIFY2(f.Label("Label8")->text().startsWith("Upload will be 20 blocks,"), qPrintable(f.Label("Label8")->text()));
    QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
  }

  void serialFieldChecksTheSerialAndTheRecordKeepsIt() {
    GuiFixture f;
    const std::string file = f.firmware_dir().toStdString() + "/firmware.h86";
    const std::string record = f.data_dir().toStdString() + "/units.jsonl";
    QVERIFY(!WriteHexFile(file, 20).empty());
    f.UseRecord(record);
    f.UseOptions([](gui::GuiOptions& o) {
      o.ask_serial = true;
      o.serial_pattern = "SN-[0-9]{4}";
    });
    std::vector<std::string> questions;
    bool answer = false;
    f.window().question_box = [&](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    QVERIFY(f.Start());
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
    QVERIFY(SerialField(f)->isVisible());
    QCOMPARE(f.Label(Form1ViewCore::kSerialLabel)->text(), QString("Unit S/N:"));
    const std::string report = ChooseFirmware(f);
    QVERIFY2(report.empty(), report.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);

    // Empty, then one that breaks the pattern: refused in the port line, the unit not started.
    for (const char* typed : {"", "SN-12"}) {
      SerialField(f)->clear();
      QTest::keyClicks(SerialField(f), typed);
      QVERIFY(f.Click("BtnStartRun"));
      QVERIFY2(f.Label("Label12")->text().contains(*typed ? "does not match the pattern" : "empty"),
               qPrintable(f.Label("Label12")->text()));
      QVERIFY(f.Button("BtnStartRun")->isVisible());
      QCOMPARE(f.form().v.RunState, State::Idle);
    }
    // A scanner types the serial and ends it with Enter.
    SerialField(f)->clear();
    QTest::keyClicks(SerialField(f), "SN-4711");
    QTest::keyClick(SerialField(f), Qt::Key_Return);
    QVERIFY(f.Click("BtnStartRun"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnRepeatUpload")->isVisible() && f.form().v.RunState == State::Idle, 60000);
    std::vector<nlohmann::json> lines = Records(record);
    QCOMPARE(lines.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(lines[0]["unit_serial"].get<std::string>()), QString("SN-4711"));
    QCOMPARE(QString::fromStdString(lines[0]["result"].get<std::string>()), QString("success"));
    QVERIFY(questions.empty());

    // The same unit again: asked; No leaves it unflashed.
    QVERIFY(f.Click("BtnRepeatUpload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
    QVERIFY(f.Click("BtnStartRun"));
    QCOMPARE(questions.size(), std::size_t{1});
    const std::string started = lines[0]["started"].get<std::string>();
    QCOMPARE(QString::fromStdString(questions[0]),
             QString::fromStdString("unit S/N SN-4711 was flashed with this image on " + started.substr(0, 10) + " " +
                                    started.substr(11, 5) + " at COM1: flash it again? (y/N)"));
    QVERIFY2(f.Label("Label12")->text().endsWith("not flashed again"), qPrintable(f.Label("Label12")->text()));
    QCOMPARE(f.form().v.RunState, State::Idle);
    QCOMPARE(Records(record).size(), std::size_t{1});
    // Yes flashes it again.
    answer = true;
    QVERIFY(f.Click("BtnStartRun"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnRepeatUpload")->isVisible() && f.form().v.RunState == State::Idle, 60000);
    lines = Records(record);
    QCOMPARE(lines.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(lines[1]["unit_serial"].get<std::string>()), QString("SN-4711"));

    QProcess schema;
    schema.start("python3", {TVU_SOURCE_DIR "/tests/e2e/lib/check_records.py", TVU_SOURCE_DIR "/docs/record.schema.json",
                             QString::fromStdString(record)});
    QVERIFY(schema.waitForFinished(60000));
    QVERIFY2(schema.exitCode() == 0, schema.readAllStandardError().constData());
    QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
  }
};

static Register<UnitChecksTest> registered("UnitChecksTest");

}  // namespace tvu::gui_test

#include "unit_checks_test.moc"
