// The window when the line goes away during the block transfer and the program waits for it
// (--reconnect-within): the upload panel says so as its largest text, with a Stop button; the
// upload goes on when the line is back, and Stop ends the run as a lost line.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/largest_text.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

class LineBackTest : public QObject {
  Q_OBJECT

  // Opens the port, chooses a file of `blocks` blocks and starts the upload.
  static QString StartUpload(GuiFixture& f, int blocks) {
    const std::string file = f.firmware_dir().toStdString() + "/firmware.h86";
    if (WriteHexFile(file, blocks).empty()) return "no firmware file";
    if (!f.Start()) return "the window did not start";
    if (!f.Click("Btn2Upload")) return "no Software Upload";
    if (!QTest::qWaitFor([&] { return f.Button("BtnChooseFile")->isVisible(); }, 10000)) return "no Choose File";
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      // Intel HEX (.h86) in the type list.
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      if (!DoubleClickItem(d.DirectoryList(), "Firmware")) return "no Firmware directory";
      if (!ClickItem(d.FileList(), "firmware.h86")) return "file not listed";
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      return "";
    });
    if (!report.empty()) return QString::fromStdString(report);
    if (!QTest::qWaitFor([&] { return f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle; },
                         20000)) {
      return "no Start Upload";
    }
    if (!f.Click("BtnStartRun")) return "Start Upload not clickable";
    return "";
  }

 private slots:
  void theUploadGoesOnWhenTheLineIsBack() {
    GuiFixture f(false, /*fast=*/true);
    f.UseReconnect(30);
    f.program().DropVirtualLine(40, 1.0);
    const QString started = StartUpload(f, 2100);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // The wait is the upload panel's largest text, where the block line was.
    QLabel* wait = f.Label("Label2");
    QTRY_VERIFY_WITH_TIMEOUT(f.window().LineStopButton()->isVisible(), 20000);
    QTest::qWait(60);  // drawn
    QVERIFY2(wait->text().startsWith("Line to the unit lost at block 40 of 2100: waiting for it to come back ("),
             qPrintable(wait->text()));
    QVERIFY(wait->toolTip().isEmpty());  // not cut
    QCOMPARE(LargestText(f.window().Widget("MainBox")), wait);
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.RunState == State::Idle, 30000);
    QVERIFY(!f.window().LineStopButton()->isVisible());
    // A resumed upload proves itself: the unit is asked for its checksum.
    QVERIFY2(f.form().v.Outcome.end == RunEnd::ChecksumsMatch, f.form().v.Outcome.message.c_str());
    QCOMPARE(f.form().v.Outcome.reconnects, 1);
    QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
  }

  void stopEndsTheWaitAsALostLine() {
    GuiFixture f;
    f.UseReconnect(30);
    f.program().DropVirtualLine(40, 600.0);
    const QString started = StartUpload(f, 2100);
    QVERIFY2(started.isEmpty(), qPrintable(started));
    QTRY_VERIFY_WITH_TIMEOUT(f.window().LineStopButton()->isVisible(), 20000);
    QTest::mouseClick(f.window().LineStopButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.RunState == State::Idle, 5000);
    QVERIFY(f.form().v.Outcome.end == RunEnd::PortLost);
    QCOMPARE(f.form().v.Outcome.reconnects, 0);
    QTest::qWait(60);  // drawn
    const QString text = f.Label("Label2")->text();
    QVERIFY2(text.startsWith("Port lost on Com 1 at block ") && text.endsWith(" of 2100: the unit has no working firmware"),
             qPrintable(text));
    QCOMPARE(LargestText(f.window().Widget("MainBox")), f.Label("Label2"));
    QVERIFY(f.Button("BtnRepeatUpload")->isVisible());
    QVERIFY(!f.window().LineStopButton()->isVisible());
  }
};

static Register<LineBackTest> registered("LineBackTest");

}  // namespace tvu::gui_test

#include "line_back_test.moc"
