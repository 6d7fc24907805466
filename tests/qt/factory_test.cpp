// A factory bootstrap upload driven through the window: "Factory Bootstrap Upload", then
// "&Proceed" once the jumper instructions show, against a virtual unit with the jumpers fitted.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "qt/form1_window.h"
#include "sim/pty_unit.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

// Walks one factory bootstrap upload from button to button in a single test slot, reading the
// widgets for what the operator sees and the virtual unit's counters for what reached it. The slot
// is one chain: a click needs the panel that the steps before it left visible, and a failed
// QVERIFY returns from the slot at once. The static object at the end enters the class in the
// registry, from which the test program starts it by name.
class FactoryTest : public QObject {
  Q_OBJECT

 private slots:
  void factoryUploadThroughTheWindow() {
    GuiFixture f(true);
    QVERIFY(f.Start());
    QVERIFY(f.Click("BtnBoot"));
    QVERIFY(f.Widget("FactoryBox")->isVisible());
    QVERIFY(!f.Widget("OpeningBox")->isVisible());
    auto* history = qobject_cast<QPlainTextEdit*>(f.Widget("FUpHist"));
    QCOMPARE(MemoLines(history).value(0), QString("Opening Com Port 1..."));

    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnGoOn")->isVisible(), 10000);
    QVERIFY2(f.Label("Label1")->text().contains("JP1"), qPrintable(f.Label("Label1")->text()));
    QVERIFY(f.Click("BtnGoOn"));
    QCOMPARE(f.Label("Label16")->text(), QString("DO NOT INTERRUPT UPLOAD"));
    QCOMPARE(f.Label("Label16")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(MemoLines(history).contains("Establishing comms with the C161 chip..."));

    // Only the start of the line is compared, because the text after "in " is not fixed by this
    // test. The memo is read afresh on each poll.
    auto completed = [&] {
      for (const QString& line : MemoLines(history)) {
        if (line.startsWith("Factory Upload completed in ")) return true;
      }
      return false;
    };
    // All three conditions must hold in the same poll, so the checks below do not run while the
    // upload is still winding up. The 300 seconds are only a ceiling; the wait ends as soon as the
    // conditions are met.
    QTRY_VERIFY_WITH_TIMEOUT(completed() && f.Button("BtnBackToStart")->isVisible() && f.form().v.RunState == State::Idle, 300000);
    QCOMPARE(f.Label("Label1")->text(), QString("Turn off power to the Unit and remove the Bootstrap jumpers JP1 and JP2"));
    // A scroll bar at its maximum means the memo has followed its newest line.
    QCOMPARE(history->verticalScrollBar()->value(), history->verticalScrollBar()->maximum());
    QVERIFY(!f.Button("BtnRepeatUpload")->isVisible());
    QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
    // The unit got its boot block through the loader and then its flash code.
    const auto& stats = f.program().unit()->unit().stats();
    QVERIFY(stats.boot_lines_accepted > 0);
    QVERIFY(stats.blocks_accepted > 0);

    QVERIFY(f.Click("BtnBackToStart"));
    QVERIFY(f.Widget("OpeningBox")->isVisible());
    QVERIFY(!f.Widget("FactoryBox")->isVisible());
  }
};

static Register<FactoryTest> registered("FactoryTest");

}  // namespace tvu::gui_test

#include "factory_test.moc"
