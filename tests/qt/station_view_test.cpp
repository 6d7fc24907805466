// The station window's view on its own: what a tile shows of a port, the grid at the operator's
// screen size, the keys, the sounds, production mode and closing during a run.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "qt/station/station_view.h"
#include "qt/station/tile_grid.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

using gui::PortTile;
using gui::StationView;
using gui::TileTone;

namespace {

// Fixed figures let the tile test compare whole strings: label and unit give "sim1 · unit 3", the
// block counts and rate give "block 40 of 120, 25.5 blocks/s". Only phase, last result and cable
// flag differ between cases.
PortStatus Port(PortPhase phase, const std::string& last, bool cable = false) {
  PortStatus p;
  p.label = "sim1";
  p.unit = 3;
  p.phase = phase;
  p.last_result = last;
  p.check_cable = cable;
  p.block = 40;
  p.blocks = 120;
  p.rate = 25.5;
  p.ok = 1;
  p.failed = 1;
  return p;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and each builds its own view or tile with
// no station run behind it. The test plays the run's part: it calls SetRunning, Show and UnitEnded
// itself and records what comes back through the callbacks.
class StationViewTest : public QObject {
  Q_OBJECT

 private slots:
  void tileShowsThePortsPhaseAndLastResult() {
    struct Case {
      PortPhase phase;
      const char* last;
      bool cable;
      const char* word;
      TileTone tone;
    };
    // The rows fix an order of precedence. A working phase hides the last result, a failure
    // outranks the cable flag, and the flag only replaces a pass: with "success" and the flag set,
    // Waiting gives CHECK CABLE but Sending gives WORKING.
    const Case cases[] = {
        {PortPhase::Opening, "", false, "WAITING", TileTone::Waiting},
        {PortPhase::Waiting, "", false, "WAITING", TileTone::Waiting},
        {PortPhase::Sending, "", false, "WORKING", TileTone::Working},
        {PortPhase::Checking, "timeout", false, "WORKING", TileTone::Working},
        // The last result stays while the port waits for its next unit.
        {PortPhase::Waiting, "success", false, "PASS", TileTone::Pass},
        {PortPhase::Waiting, "timeout", false, "FAIL", TileTone::Fail},
        {PortPhase::Done, "upload-failed", false, "FAIL", TileTone::Fail},
        {PortPhase::Waiting, "success", true, "CHECK CABLE", TileTone::CheckCable},
        {PortPhase::Waiting, "timeout", true, "FAIL", TileTone::Fail},
        {PortPhase::Sending, "success", true, "WORKING", TileTone::Working},
    };
    // One tile goes through the cases in turn, so Show must also replace whatever the case before
    // it left behind.
    PortTile tile;
    for (const Case& c : cases) {
      tile.Show(Port(c.phase, c.last, c.cable));
      const QString what = QString("%1 after %2").arg(PortPhaseName(c.phase), c.last);
      QVERIFY2(tile.result()->text() == c.word, qPrintable(what + ": " + tile.result()->text()));
      QVERIFY2(tile.tone() == c.tone, qPrintable(what));
      QCOMPARE(tile.result()->palette().color(QPalette::Window), gui::ToneColour(c.tone));
    }
    // A suspect port keeps an amber frame while it works.
    tile.Show(Port(PortPhase::Sending, "success", true));
    // The frame takes its colour from the tile's own WindowText role, the result word from its
    // label's Window role, so the two can differ while the port works.
    QCOMPARE(tile.palette().color(QPalette::WindowText), gui::ToneColour(TileTone::CheckCable));
    tile.Show(Port(PortPhase::Sending, "success", false));
    QCOMPARE(tile.palette().color(QPalette::WindowText), gui::ToneColour(TileTone::Working));
    QCOMPARE(tile.title()->text(), QString("sim1  \u00b7  unit 3"));
    QCOMPARE(tile.bar()->value(), 40);
    QCOMPARE(tile.bar()->maximum(), 120);
    QCOMPARE(tile.bar()->format(), QString("block 40 of 120, 25.5 blocks/s"));
    QCOMPARE(tile.counts()->text(), QString("1 ok \u00b7 1 failed"));
    // Five tones, five colours an operator tells apart.
    QSet<QRgb> colours;
    // The set drops duplicates, so two tones sharing a colour would leave fewer than five entries.
    for (TileTone t : {TileTone::Waiting, TileTone::Working, TileTone::Pass, TileTone::Fail, TileTone::CheckCable}) {
      colours.insert(gui::ToneColour(t).rgb());
    }
    QCOMPARE(colours.size(), 5);
  }

  void failureReasonStaysUntilTheNextUnitAnswers() {
    PortTile tile;
    tile.resize(400, 200);
    tile.Show(Port(PortPhase::Sending, ""));
    tile.SetWhy("Result: upload-failed: the unit refused block 7");
    tile.Show(Port(PortPhase::Waiting, "upload-failed"));
    tile.Show(Port(PortPhase::Opening, "upload-failed"));
    QCOMPARE(tile.why()->toolTip(), QString("Result: upload-failed: the unit refused block 7"));
    QCOMPARE(tile.why()->text(), QString("Result: upload-failed: the unit refused block 7"));
    // The last result is still "upload-failed" here, so it is the phase that must clear the
    // reason: Waiting and Opening keep it, Erasing means a new unit has answered.
    tile.Show(Port(PortPhase::Erasing, "upload-failed"));
    QCOMPARE(tile.why()->text(), QString());
    QCOMPARE(tile.result()->text(), QString("WORKING"));
  }

  void tilesFitTheScreenFromOneToThirtyTwoPorts() {
    for (int n : {1, 2, 3, 4, 8, 12, 16, 24, 32}) {
      StationView view;
      view.SetSerialsWanted(true);
      std::vector<std::string> labels;
      for (int i = 1; i <= n; ++i) labels.push_back("COM" + std::to_string(i));
      view.SetPorts(labels);
      view.resize(1366, 768);
      view.show();
      QVERIFY(QTest::qWaitForWindowExposed(&view));
      // A tile's geometry is in its parent's coordinates, so the parent's rect is the area to
      // compare with, not the window's.
      const QRect area = view.tile(0)->parentWidget()->rect();
      for (std::size_t i = 0; i < view.tile_count(); ++i) {
        PortTile* t = view.tile(i);
        const QString what = QString("%1 ports, tile %2").arg(n).arg(i + 1);
        QVERIFY2(area.contains(t->geometry()), qPrintable(what + " is outside the window"));
        // Everything the tile holds has its room: nothing squeezed below its minimum.
        QVERIFY2(t->width() >= t->minimumSizeHint().width() && t->height() >= t->minimumSizeHint().height(),
                 qPrintable(what + QString(" is %1x%2, needs %3x%4")
                                       .arg(t->width()).arg(t->height())
                                       .arg(t->minimumSizeHint().width()).arg(t->minimumSizeHint().height())));
        // "CHECK CABLE" is the longest of the result words, so it is measured in the label's font
        // whatever word the tile shows now.
        const QFontMetrics big(t->result()->font());
        QVERIFY2(big.horizontalAdvance("CHECK CABLE") <= t->result()->width(), qPrintable(what + ": result word cut"));
        QVERIFY2(big.height() >= 18, qPrintable(what + ": result too small to read"));
        // Comparing only with earlier tiles takes each pair once, 496 pairs for 32 ports.
        for (std::size_t j = 0; j < i; ++j) QVERIFY(!view.tile(j)->geometry().intersects(t->geometry()));
      }
    }
  }

  void everyActionHasAKey() {
    StationView view;
    view.SetPorts({"sim1", "sim2", "sim3", "sim4"});
    view.SetSerialsWanted(true);
    int starts = 0, stops = 0;
    std::vector<std::size_t> stopped;
    std::vector<std::pair<std::size_t, std::string>> serials;
    // The view only reports the key; the callback sets the running state, as the station's owner
    // would. The second F5 below relies on that state.
    view.on_start = [&] {
      ++starts;
      view.SetRunning(true);
    };
    view.on_stop = [&] {
      ++stops;
      view.SetRunning(false);
    };
    view.on_stop_port = [&](std::size_t i) { stopped.push_back(i); };
    view.on_serial = [&](std::size_t i, const std::string& s) { serials.emplace_back(i, s); };
    view.show();
    // Some platforms never make a test window active, so being exposed is enough to go on; the
    // focus is polled for afterwards.
    QVERIFY(QTest::qWaitForWindowActive(&view) || QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    QTRY_COMPARE(view.FocusedTile(), 0);

    QTest::keyClick(&view, Qt::Key_F5);
    QCOMPARE(starts, 1);
    QVERIFY(view.running());
    QTest::keyClick(&view, Qt::Key_F5);  // running: no second start
    QCOMPARE(starts, 1);

    // Keys go to whichever widget has the focus, as from a real keyboard, so the shortcuts are
    // also tested while a serial field could swallow them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(view.FocusedTile(), 1);
    QVERIFY(view.tile(1)->focused() && !view.tile(0)->focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    // The braces make a list with the single index 1, the second tile, counted from zero.
    QCOMPARE(stopped, (std::vector<std::size_t>{1}));

    // The scanner types into the focused tile's field and ends with Enter.
    QTest::keyClicks(QApplication::focusWidget(), "SN-0042");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(serials.size(), std::size_t{1});
    QCOMPARE(serials[0].first, std::size_t{1});
    QCOMPARE(serials[0].second, std::string("SN-0042"));
    // An emptied field keeps the next scan from being appended to this one.
    QCOMPARE(view.tile(1)->serial()->text(), QString());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, Qt::ShiftModifier);
    QCOMPARE(stops, 1);
    QVERIFY(!view.running());

    QVERIFY(view.sounds().enabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QVERIFY(!view.sounds().enabled());
  }

  void passAndFailSoundDifferentAndCanBeOff() {
    StationView view;
    view.SetPorts({"sim1"});
    int bells = 0;
    view.sounds().bell = [&] { ++bells; };
    view.UnitEnded(0, true, "Result: success, verified");
    // A fixed wait, since a comparison that passes at the first bell would miss a second one
    // coming late.
    QTest::qWait(500);
    QCOMPARE(bells, 1);
    bells = 0;
    view.UnitEnded(0, false, "Result: timeout: no unit");
    // Polls until the third bell, then the wait below shows that no fourth follows.
    QTRY_COMPARE(bells, 3);
    QTest::qWait(300);
    QCOMPARE(bells, 3);
    bells = 0;
    view.sounds().SetEnabled(false);
    view.UnitEnded(0, false, "Result: timeout: no unit");
    // Zero bells holds at once, so the time must really pass before the count means anything.
    QTest::qWait(500);
    QCOMPARE(bells, 0);
  }

  void productionModeOffersOnlyStartStopAndScan() {
    StationView view;
    view.SetPorts({"sim1", "sim2"});
    view.SetSerialsWanted(true);
    view.SetLocked(true);
    view.SetHeader("Line 3 \u2014 demo-firmware.h86, SHA-256 1a2b\u2026");
    view.show();
    // Widgets of an unshown window all report themselves invisible, which would let the hidden
    // checks below pass for nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.start_button()->isVisible());
    QVERIFY(view.stop_button()->isVisible());
    QVERIFY(view.tile(0)->serial()->isVisible());
    // The casts give the list one element type.
    for (QWidget* w : {static_cast<QWidget*>(view.profile_button()), static_cast<QWidget*>(view.baud_box()),
                       static_cast<QWidget*>(view.fast_box()), static_cast<QWidget*>(view.sound_box())}) {
      QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
    // F9 is no way round it either.
    QVERIFY(view.sounds().enabled());
    QTest::keyClick(&view, Qt::Key_F9);
    QVERIFY(view.sounds().enabled());
    QCOMPARE(view.header()->text(), QString("Line 3 \u2014 demo-firmware.h86, SHA-256 1a2b\u2026"));
  }

  void closingDuringARunAsksFirst() {
    StationView view;
    view.SetPorts({"sim1"});
    int closed = 0;
    std::vector<std::string> asked;
    bool answer = false;
    // The answer is captured by reference, so changing the variable later turns No into Yes.
    view.question_box = [&](const std::string& q) {
      asked.push_back(q);
      return answer;
    };
    view.on_closed = [&] { ++closed; };
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetRunning(true);
    // close() returns false when the view refuses the close event.
    QVERIFY(!view.close());
    QCOMPARE(asked.size(), std::size_t{1});
    QCOMPARE(closed, 0);
    QVERIFY(view.isVisible());
    answer = true;
    QVERIFY(view.close());
    QCOMPARE(closed, 1);
    // Not running: no question.
    view.show();
    // on_closed only counts here, so the test must end the run itself before the last close.
    view.SetRunning(false);
    QVERIFY(view.close());
    // Still the two questions from the closes during the run, one refused and one accepted.
    QCOMPARE(asked.size(), std::size_t{2});
  }
};

// Static initialisation stores a factory under this name; the test object itself is made only when
// the factory is called.
static Register<StationViewTest> registered("StationViewTest");

}  // namespace tvu::gui_test

#include "station_view_test.moc"
