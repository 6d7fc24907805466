// A whole software upload driven only through the window: "&Software Upload", the file chosen in
// the chooser, "Start &Upload", against the virtual unit on a pseudo-terminal.
#include <QLabel>
#include <QListWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <nlohmann/json.hpp>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "sim/pty_unit.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"
#include "tvu_build_info.h"

namespace tvu::gui_test {
namespace {

// Uploads a generated file of `blocks` blocks and checks the end the window shows and what
// the unit's flash holds. QVERIFY in a helper returns from the helper only; it is the whole test.
void Upload(int blocks, const QString& expected_result, const QColor& expected_color, int timeout_ms,
            bool fast = false, bool record = false, bool hook = false) {
  GuiFixture f(/*jumpers_fitted=*/false, fast);
  QCOMPARE(f.form().FastTransfer(), fast);
  const std::string file = f.firmware_dir().toStdString() + "/firmware.h86";
  const std::string record_file = f.data_dir().toStdString() + "/units.jsonl";
  const std::string hook_file = f.data_dir().toStdString() + "/hook.json";
  if (record) f.UseRecord(record_file, hook ? "cat > '" + hook_file + "'" : std::string());
  const std::vector<std::uint8_t> data = WriteHexFile(file, blocks);
  QVERIFY(!data.empty());
  QVERIFY(f.Start());

  QVERIFY(f.Click("Btn2Upload"));
  QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
  QVERIFY2(f.Label("Label12")->text().startsWith("Port is open on Com 1"), qPrintable(f.Label("Label12")->text()));

  const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
    // Intel HEX (.h86) is the third entry of the type list.
    QTest::keyClick(d.FilterBox(), Qt::Key_Down);
    QTest::keyClick(d.FilterBox(), Qt::Key_Down);
    QTest::keyClick(d.FilterBox(), Qt::Key_Down);
    if (d.FilterBox()->currentText() != "Intel HEX (.h86)") return "type list: " + d.FilterBox()->currentText().toStdString();
    if (d.FileNameBox()->text() != "*.h86") return "name box: " + d.FileNameBox()->text().toStdString();
    if (!DoubleClickItem(d.DirectoryList(), "Firmware")) return "no Firmware directory";
    if (!ClickItem(d.FileList(), "firmware.h86")) return "file not listed";
    if (d.FileNameBox()->text() != "firmware.h86") return "name box after the click: " + d.FileNameBox()->text().toStdString();
    if (!d.OkButton()->isVisible()) return "OK not shown";
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    return "";
  });
  QVERIFY2(report.empty(), report.c_str());

  QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
  QVERIFY(f.Widget("RunBox")->isVisible());
  QVERIFY2(f.Label("Label8")->text().startsWith(QString("Upload will be %1 blocks,").arg(blocks)),
           qPrintable(f.Label("Label8")->text()));
  QCOMPARE(f.Label("Label15")->text(), QString("THE UNIT MUST BE OFF"));
  // The operator sees which file goes out.
  QVERIFY(f.window().UploadFileLabel()->isVisible());
  QCOMPARE(f.window().UploadFileLabel()->text(), QString("File: firmware.TVU"));

  QVERIFY(f.Click("BtnStartRun"));
  QVERIFY(!f.Button("BtnStartRun")->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(f.Widget("Gauge")->isVisible(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnBackToStart")->isVisible() && f.form().v.RunState == State::Idle, timeout_ms);

  QCOMPARE(f.Label("Label15")->text(), expected_result);
  QCOMPARE(f.Label("Label15")->palette().color(QPalette::WindowText), expected_color);
  QVERIFY(f.Button("BtnRepeatUpload")->isVisible());
  auto* gauge = qobject_cast<QProgressBar*>(f.Widget("Gauge"));
  QCOMPARE(gauge->value(), gauge->maximum());
  QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());

  // What the unit holds is the file, and the rest of its flash is erased.
  const auto& flash = f.program().unit()->unit().Flash();
  QVERIFY(flash.size() >= data.size());
  QVERIFY(std::equal(data.begin(), data.end(), flash.begin()));
  QVERIFY(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(data.size()), flash.end(),
                      [](std::uint8_t b) { return b == 0xFF; }));

  if (!record) return;
  // --record: the one unit run is one line, read from the outcome; the port's run before the
  // upload and the conversion are no unit runs of their own.
  std::ifstream in(record_file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  QCOMPARE(lines.size(), std::size_t{1});
  const nlohmann::json& r = lines[0];
  QCOMPARE(QString::fromStdString(r["program"].get<std::string>()), QString("tvuflash-gui ") + kProgramVersion);
  QCOMPARE(QString::fromStdString(r["result"].get<std::string>()), QString("success"));
  QCOMPARE(QString::fromStdString(r["kind"].get<std::string>()), QString("main"));
  QCOMPARE(QString::fromStdString(r["port"].get<std::string>()), QString("COM1"));
  QCOMPARE(QString::fromStdString(r["device"].get<std::string>()), QString::fromStdString(f.program().unit()->SlavePath()));
  QCOMPARE(r["blocks"].get<int>(), blocks);
  QCOMPARE(r["verified"].get<bool>(), blocks >= 2000);
  QCOMPARE(QString::fromStdString(r["input"].get<std::string>()), QString::fromStdString(file));
  QCOMPARE(r["input_sha256"].get<std::string>().size(), std::size_t{64});
  // The window's record holds to the record's schema, as the command line's do.
  QProcess schema;
  schema.start("python3", {TVU_SOURCE_DIR "/tests/e2e/lib/check_records.py", TVU_SOURCE_DIR "/docs/record.schema.json",
                           QString::fromStdString(record_file)});
  QVERIFY(schema.waitForFinished(60000));
  QVERIFY2(schema.exitStatus() == QProcess::NormalExit && schema.exitCode() == 0,
           schema.readAllStandardError().constData());
  if (!hook) return;
  // --on-record: the hook gets the line the record file got, while the window goes on.
  auto hook_line = [&] {
    std::ifstream got(hook_file);
    std::string line;
    std::getline(got, line);
    return line;
  };
  QTRY_VERIFY_WITH_TIMEOUT(!hook_line().empty(), 10000);
  QVERIFY(nlohmann::json::parse(hook_line()) == r);
  QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
}

}  // namespace

class UploadTest : public QObject {
  Q_OBJECT

 private slots:
  void smallUploadCompletes() { Upload(40, "Software Upload complete", QColor(0, 0, 0), 60000); }
  // With --fast each block goes as soon as the unit asks for it, not one per 50 ms tick.
  void fastUploadCompletes() { Upload(400, "Software Upload complete", QColor(0, 0, 0), 60000, /*fast=*/true); }
  void recordHoldsTheUnitRun() {
    Upload(40, "Software Upload complete", QColor(0, 0, 0), 60000, /*fast=*/false, /*record=*/true);
  }
  void onRecordGetsTheUnitsRecord() {
    Upload(40, "Software Upload complete", QColor(0, 0, 0), 60000, /*fast=*/false, /*record=*/true, /*hook=*/true);
  }
};

// A full image of 2000 blocks or more ends with the unit's checksum compared with the file's.
// At one block per tick this takes about two minutes, so it is a test of its own.
class LongUploadTest : public QObject {
  Q_OBJECT

 private slots:
  void largeUploadComparesTheChecksums() {
    Upload(2000, "Checksums match, Upload successful", QColor(0, 128, 0), 280000);
  }
};

static Register<UploadTest> registered("UploadTest");
static Register<LongUploadTest> registered_long("LongUploadTest");

}  // namespace tvu::gui_test

#include "upload_test.moc"
