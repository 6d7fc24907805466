// The window when the line goes away during the block transfer: the virtual unit's pseudo-terminal
// closes, the window says where the upload stopped and that the unit has no working firmware, as
// the upload panel's largest text with the next step, and Repeat Upload opens the port again.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "sim/pty_unit.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/largest_text.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

class LineLostTest : public QObject {
  Q_OBJECT

 private slots:
  void unitGoneDuringTheTransferEndsTheRunWithWhereItStopped() {
    GuiFixture f;
    const std::string file = f.firmware_dir().toStdString() + "/firmware.h86";
    QVERIFY(!WriteHexFile(file, 400).empty());
    QVERIFY(f.Start());
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      if (!DoubleClickItem(d.DirectoryList(), "Firmware")) return "no Firmware directory";
      if (!ClickItem(d.FileList(), "firmware.h86")) return "file not listed";
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
    QVERIFY(f.Click("BtnStartRun"));
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.BlockNumber >= 5, 20000);

    // The unit goes, and its side of the line with it.
    f.program().StartVirtualUnit(false, false);
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.RunState == State::Idle, 5000);

    QTest::qWait(100);  // drawn
    // The end is the upload panel's largest text, shown whole, not cut to fit, with the next step
    // below it; the port line above does not say it again.
    QLabel* end = f.Label("Label2");
    const QString text = end->text();
    QVERIFY2(text.startsWith("Port lost on Com 1 at block ") && text.endsWith(" of 400: the unit has no working firmware"),
             qPrintable(text));
    QCOMPARE(end->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(end->toolTip().isEmpty());  // not cut
    QVERIFY(f.Label("Label12")->text().isEmpty());
    QCOMPARE(LargestText(f.window().Widget("MainBox")), end);
    QCOMPARE(f.Label("Label10")->text(), QString("Check the cable, switch the unit off and on again, then click <Repeat Upload>"));
    QVERIFY(f.Label("Label10")->isVisible());
    QVERIFY(f.Button("BtnBackToStart")->isVisible());
    QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
    QVERIFY(f.form().v.Outcome.end == RunEnd::PortLost);

    // The unit is back (on a new device under the same COM number): Repeat Upload opens the port
    // again and the same file goes to it.
    QVERIFY(f.Button("BtnRepeatUpload")->isVisible());
    QVERIFY(f.Click("BtnRepeatUpload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
    QVERIFY(f.form().Serial1->Open());
    QVERIFY(f.Label("Label2")->text().isEmpty());
    QVERIFY(f.Click("BtnStartRun"));
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.Outcome.end != RunEnd::None, 60000);
    QVERIFY2(f.form().v.Outcome.end == RunEnd::Completed, f.form().v.Outcome.message.c_str());
    QCOMPARE(f.form().v.BlockNumber, 400);
  }
};

static Register<LineLostTest> registered("LineLostTest");

}  // namespace tvu::gui_test

#include "line_lost_test.moc"
