// The main window as a view of the control models: start-up, layout at common screen sizes,
// the cable detail, the capture label, closing, and errors reported in a box.
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "serial/ports/port_map.h"
#include "sim/pty_unit.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {
namespace {

// Where a label's text is actually drawn, in its parent's coordinates.
QRect TextRect(const QLabel* l) {
  // The wrap flag has to match the label's own setting: without it a wrapped text would be
  // measured as one long line and reported as cut. The rectangle comes out relative to the label,
  // so it is moved by the label's position. A text found at (0, 3) in a label placed at (100, 40)
  // is returned at (100, 43).
  const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
  return QFontMetrics(l->font()).boundingRect(l->rect(), flags, l->text()).translated(l->pos());
}

// What is wrong with the window as it is shown now: a label whose text is cut or shortened, a
// control outside its parent, or text lying over a control or another text.
QStringList LayoutProblems(gui::Form1Window& w, TForm1& form) {
  // An empty list means the layout is right. The window must have been rendered just before the
  // call, because the texts on screen are compared with the captions in the form.
  QStringList problems;
  const QRect window_rect = w.rect();
  std::vector<QWidget*> shown;
  // isVisible() is also false when a parent is hidden, so the controls of a panel that is not
  // shown drop out here and cannot be reported.
  auto collect = [&](const Control& c) {
    QWidget* widget = w.Widget(c.name);
    if (widget != nullptr && widget->isVisible()) shown.push_back(widget);
  };
  for (TLabel* l : form.ui.Labels()) collect(*l);
  for (TButton* b : form.ui.Buttons()) collect(*b);
  for (TGroupBox* g : form.ui.GroupBoxes()) collect(*g);
  for (const Control* c : std::initializer_list<const Control*>{&form.ui.CommPortBox, &form.ui.BaudRateBox,
                                                                 &form.ui.FUpHist, &form.ui.MemoCable, &form.ui.Gauge,
                                                                 &form.ui.Image1}) {
    collect(*c);
  }
  // These labels belong to the window and not to the form's controls, so the loops over form.ui do
  // not reach them.
  for (QLabel* extra : {w.CaptureWhereLabel(), w.PortDeviceLabel(), w.UploadFileLabel(), w.VirtualUnitLabel()}) {
    if (extra->isVisible()) shown.push_back(extra);
  }
  for (TLabel* l : form.ui.Labels()) {
    const QLabel* widget = w.Label(l->name);
    // A text that differs from its caption counts as shortened, even when the shorter text fits
    // its label perfectly well.
    if (widget->isVisible() && widget->text() != QString::fromStdString(l->caption)) {
      problems << QString::fromStdString(l->name) + " is shortened: " + widget->text();
    }
  }

  for (QWidget* widget : shown) {
    const QString name = widget->objectName();
    // geometry() is relative to the parent, which may itself be nested, so the position is mapped
    // to the window before the first comparison. The second check is still needed: a control can
    // lie inside the window and yet be clipped by its group box.
    const QRect in_window(widget->mapTo(&w, QPoint(0, 0)), widget->size());
    if (!window_rect.contains(in_window)) problems << name + " lies outside the window";
    if (!widget->parentWidget()->rect().contains(widget->geometry())) problems << name + " lies outside its parent";
    if (auto* l = qobject_cast<QLabel*>(widget)) {
      const QRect text = TextRect(l);
      // One pixel of slack on each side allows for the rounding of font metrics. A label at x 10
      // that is 100 wide covers 10 to 109, and text from 9 to 110 still passes.
      if (!l->geometry().adjusted(-1, -1, 1, 1).contains(text)) problems << name + " is cut: " + l->text();
    }
  }
  // Text over a control or over another text of the same parent.
  for (QWidget* a : shown) {
    auto* la = qobject_cast<QLabel*>(a);
    if (la == nullptr || la->text().isEmpty()) continue;
    const QRect text = TextRect(la);
    for (QWidget* b : shown) {
      // Only children of one parent share coordinates, so other pairs cannot be compared. Group
      // boxes are not counted as something that text may not lie over.
      if (a == b || b->parentWidget() != a->parentWidget() || qobject_cast<QGroupBox*>(b) != nullptr) continue;
      const auto* lb = qobject_cast<QLabel*>(b);
      if (lb != nullptr && lb->text().isEmpty()) continue;
      // For another label the drawn text counts, not its box. Two left-aligned labels at x 0 and x
      // 150, each 200 wide with 100 pixels of text, have overlapping boxes but pass, since the
      // texts cover 0 to 99 and 150 to 249. Two texts that do overlap are reported twice, once
      // from each side.
      const QRect other = lb != nullptr ? TextRect(lb) : b->geometry();
      if (text.intersects(other)) problems << a->objectName() + " overlaps " + b->objectName();
    }
  }
  return problems;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  // A failed QVERIFY2 returns from this helper only, not from the test that called it. Callers
  // with more steps to take therefore look at QTest::currentTestFailed() afterwards.
  void CheckLayoutAtSizes(GuiFixture& f, const char* situation) {
    for (const QSize size : {QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
      // The window starts maximised, and that state has to be cleared before a size of our
      // choosing can apply.
      f.window().setWindowState(Qt::WindowNoState);
      f.window().resize(size);
      // The wait runs the event loop, so the resize is handled and the timer may tick. Render()
      // then brings the widgets up to date, and no event can come between it and the check.
      QTest::qWait(20);
      f.window().Render();
      const QStringList problems = LayoutProblems(f.window(), f.form());
      QVERIFY2(problems.isEmpty(), qPrintable(QString("%1 at %2x%3: %4")
                                                  .arg(situation)
                                                  .arg(size.width())
                                                  .arg(size.height())
                                                  .arg(problems.join("; "))));
    }
  }

 private slots:
  void startUpShowsTheOpeningPanel() {
    GuiFixture f;
    QVERIFY(f.Start());
    gui::Form1Window& w = f.window();
    QCOMPARE(w.windowTitle(),
             QString("FIRMWARE UPLOAD UTILITY FOR TARVINE FLASH-UPLOAD DEVICES - 740T, 740R, RiX-740 Modems & Switches"));
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QVERIFY(f.Widget("OpeningBox")->isVisible());
    QVERIFY(!f.Widget("MainBox")->isVisible());
    QVERIFY(!f.Widget("FactoryBox")->isVisible());
    QVERIFY(f.Button("BtnCable")->isVisible());
    QVERIFY(!f.Button("BtnRepeatUpload")->isVisible());
    QCOMPARE(f.Label("Label7")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(f.Label("Label13")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(f.Label("Label9")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // 13 points for Label6 against the window's 13-pixel font for Label9.
    QVERIFY(f.Label("Label6")->font().pixelSize() > f.Label("Label9")->font().pixelSize());
    QVERIFY(f.Label("Label5")->font().bold() && f.Label("Label5")->font().italic());
    QCOMPARE(qobject_cast<QComboBox*>(f.Widget("CommPortBox"))->currentText(), QString("1"));
    QCOMPARE(qobject_cast<QComboBox*>(f.Widget("BaudRateBox"))->currentText(), QString("38400"));
    QCOMPARE(f.Label("Label11")->text(), QString("Disabled"));
    QCOMPARE(f.Button("Btn2Upload")->text(), QString("&Software Upload"));
    // Buttons with glyphs have them; the plain ones do not.
    for (const char* name : {"Btn2Upload", "BtnBoot", "BtnHelp", "BtnClose", "BtnChooseFile", "BtnStartRun", "BtnGoOn",
                             "BtnRepeatUpload", "BtnBackToStart"}) {
      // The name is passed as the message, since the loop would otherwise not tell which button
      // failed.
      QVERIFY2(!f.Button(name)->icon().isNull(), name);
    }
    QVERIFY(f.Button("BtnCable")->icon().isNull());
    QVERIFY(f.Button("BtnCaptureFile")->icon().isNull());
    QVERIFY(f.errors.empty());
  }

  void nothingIsCutOrOverlaps() {
    GuiFixture f;
    // The file is written before the window starts and is typed into the chooser further down as
    // Firmware/fw.h86.
    WriteHexFile(f.firmware_dir().toStdString() + "/fw.h86", 30);
    QVERIFY(f.Start());
    CheckLayoutAtSizes(f, "opening panel");
    if (QTest::currentTestFailed()) return;

    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
    CheckLayoutAtSizes(f, "port open");
    if (QTest::currentTestFailed()) return;
    // The steps inside the dialog report by returning a text, empty for success. QVERIFY cannot be
    // used there, because it leaves with a plain return and this lambda must return a string.
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      d.FileNameBox()->selectAll();
      QTest::keyClicks(d.FileNameBox(), "Firmware/fw.h86");
      if (!d.OkButton()->isVisible()) return "OK not shown";
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    // Both conditions are needed: the button may be shown while a state is still to be performed,
    // and that state could change the panel during the check.
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
    CheckLayoutAtSizes(f, "ready to start");
    if (QTest::currentTestFailed()) return;
    QVERIFY(f.Click("BtnStartRun"));
    // Waiting for block 6 puts the check in the middle of the upload, which goes on during the
    // waits of the layout check.
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.BlockNumber > 5, 20000);
    CheckLayoutAtSizes(f, "uploading");
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnBackToStart")->isVisible() && f.form().v.RunState == State::Idle, 60000);
    // Capture is switched on so that the label with the log's path takes part in the check too.
    QVERIFY(f.Click("BtnCaptureFile"));
    CheckLayoutAtSizes(f, "upload complete, capture on");
    if (QTest::currentTestFailed()) return;

    QVERIFY(f.Click("BtnBackToStart"));
    QVERIFY(f.Click("BtnBoot"));
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.RunState == State::Idle, 10000);
    CheckLayoutAtSizes(f, "factory panel");
    if (QTest::currentTestFailed()) return;
    // The message may be evaluated even when the check holds, and front() must not be called on an
    // empty container.
    QVERIFY2(f.errors.empty(), f.errors.empty() ? "" : f.errors.front().c_str());
  }

  void cableDetailTogglesTheMemo() {
    GuiFixture f;
    QVERIFY(f.Start());
    QWidget* memo = f.Widget("MemoCable");
    QVERIFY(!memo->isVisible());
    QVERIFY(f.Click("BtnCable"));
    QVERIFY(memo->isVisible());
    QCOMPARE(f.Button("BtnCable")->text(), QString("Hide Detail"));
    const QStringList lines = MemoLines(memo);
    // The count is checked first, so the at() calls below stay in range.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(0), QString("  Serial Cable Detail for Modems:"));
    QCOMPARE(lines.at(4), QString("  Pin 2  -------  Pin 2"));
    QCOMPARE(lines.at(8), QString("  NO OTHER PINS SHOULD BE CONNECTED"));
    QVERIFY(f.Click("BtnCable"));
    QVERIFY(!memo->isVisible());
    QCOMPARE(f.Button("BtnCable")->text(), QString("Cable Detail"));
  }

  void captureLabelShowsWhereTheLogGoes() {
    GuiFixture f;
    QVERIFY(f.Start());
    QVERIFY(!f.window().CaptureWhereLabel()->isVisible());
    QVERIFY(f.Click("BtnCaptureFile"));
    const QString log = f.data_dir() + "/Capture.txt";
    QCOMPARE(f.Label("Label11")->text(), QString("Enabled"));
    QCOMPARE(f.Button("BtnCaptureFile")->text(), QString("&Disable Capture File"));
    QVERIFY(f.window().CaptureWhereLabel()->isVisible());
    QCOMPARE(f.window().CaptureWhereLabel()->text(), QString::fromUtf8("\u2192 ") + log);
    QVERIFY(f.Label("Label11")->toolTip().contains(log));
    QVERIFY(QFile::exists(log));

    QVERIFY(f.Click("BtnCaptureFile"));
    QCOMPARE(f.Label("Label11")->text(), QString("Disabled"));
    QCOMPARE(f.Button("BtnCaptureFile")->text(), QString("&Enable Capture File"));
    QVERIFY(!f.window().CaptureWhereLabel()->isVisible());
    QVERIFY(f.Label("Label11")->toolTip().isEmpty());
  }

  // The window's close box does what "&Close" does: the capture log is closed with everything in it.
  void closingTheWindowClosesTheCaptureLog() {
    GuiFixture f;
    QVERIFY(f.Start());
    QVERIFY(f.Click("BtnCaptureFile"));
    QVERIFY(f.form().capture->On());
    QVERIFY(f.window().close());
    QVERIFY(!f.form().capture->On());
    QVERIFY(!f.window().isVisible());
    // The log is read only after the window has closed, so what is found is what closing left on
    // disk.
    QFile log(f.data_dir() + "/Capture.txt");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("[start]"));
  }

  void closeButtonEndsTheProgram() {
    GuiFixture f;
    QVERIFY(f.Start());
    QVERIFY(f.Click("BtnClose"));
    QVERIFY(!f.window().isVisible());
    QVERIFY(!f.window().timer().isActive());
  }

  // Beside the port box: the device the selected number names and whether it is there, updated
  // when the selection changes.
  void portDeviceIsShownBesideThePortBox() {
    GuiFixture f;
    SetPortOverride(4, "/nonexistent/tvu-com4");
    QVERIFY(f.Start());
    QLabel* device = f.window().PortDeviceLabel();
    QVERIFY(device->isVisible());
    const QString unit = QString::fromStdString(f.program().unit()->SlavePath());
    QCOMPARE(device->text(), QString::fromUtf8("\u2192 ") + unit);
    QCOMPARE(device->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    auto* port = qobject_cast<QComboBox*>(f.Widget("CommPortBox"));
    port->setCurrentText("4");
    // The label follows the selection with a delay, so the text is polled for. Once it has
    // changed, the colour can be compared directly.
    QTRY_COMPARE(device->text(), QString::fromUtf8("\u2192 /nonexistent/tvu-com4  (not present)"));
    QCOMPARE(device->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The cable detail covers that place.
    QVERIFY(f.Click("BtnCable"));
    QVERIFY(!device->isVisible());
    QVERIFY(f.Click("BtnCable"));
    QVERIFY(device->isVisible());
    SetPortOverride(4, "");
  }

  // A port that does not open: the panel's own report, and the box says which device and why.
  void portThatDoesNotOpenIsExplainedInTheBox() {
    GuiFixture f;
    const std::string file = (f.home() + "/not-a-port.txt").toStdString();
    { QFile out(QString::fromStdString(file)); QVERIFY(out.open(QIODevice::WriteOnly)); out.write("x"); }
    SetPortOverride(5, file);
    QVERIFY(f.Start());
    qobject_cast<QComboBox*>(f.Widget("CommPortBox"))->setCurrentText("5");
    QVERIFY(f.Click("Btn2Upload"));
    // Opening the port happens in a later tick and not in the click, so the error has to be waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(f.errors.size(), std::size_t{1}, 5000);
    SetPortOverride(5, "");
    QCOMPARE(f.Label("Label12")->text(), QString("Port did not open on Com 5 at 38400 baud"));
    QCOMPARE(f.errors.front(), "Port did not open on Com 5 at 38400 baud\n\nDevice " + file +
                                   ": not a serial device (a regular file).");
    // The way back: Go Back to Start, another port, and that one opens, in the same program.
    CheckLayoutAtSizes(f, "after a port failure");
    QVERIFY(f.Button("BtnBackToStart")->isVisible());
    QVERIFY(!f.Button("BtnChooseFile")->isVisible());
    QVERIFY(f.Click("BtnBackToStart"));
    QVERIFY(f.Widget("OpeningBox")->isVisible());
    qobject_cast<QComboBox*>(f.Widget("CommPortBox"))->setCurrentText("1");
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.form().ReadyForInput(), 10000);
    QCOMPARE(f.Label("Label12")->text(), QString("Port is open on Com 1 at 38400 baud"));
    QVERIFY(!f.Button("BtnBackToStart")->isVisible());
    // Still one error: the second attempt, on port 1, added none.
    QCOMPARE(f.errors.size(), std::size_t{1});
  }

  // With --simulate the window says that COM1 is a virtual unit, on every panel; the form's own
  // captions and the title stay as they are.
  void aVirtualUnitIsSaidSo() {
    GuiFixture f;
    QVERIFY(f.Start());
    QLabel* note = f.window().VirtualUnitLabel();
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QString("COM1: virtual unit (--simulate)"));
    QCOMPARE(f.window().windowTitle(), QString::fromStdString(f.form().ui.Caption));
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.form().ReadyForInput(), 10000);
    QVERIFY(note->isVisible());
  }

  // A baud rate that is not a number: the error box, and the window stays on the opening panel.
  void badBaudRateIsReportedInABox() {
    GuiFixture f;
    QVERIFY(f.Start());
    auto* baud = qobject_cast<QComboBox*>(f.Widget("BaudRateBox"));
    // The old text is selected so that typing replaces it; otherwise the letters would be added to
    // the rate already there.
    baud->lineEdit()->selectAll();
    QTest::keyClicks(baud->lineEdit(), "fast");
    QCOMPARE(f.form().ui.BaudRateBox.text, std::string("fast"));
    QVERIFY(f.Click("Btn2Upload"));
    // No waiting here, unlike a port that fails to open: the bad number is reported within the
    // click itself.
    QCOMPARE(f.errors.size(), std::size_t{1});
    QVERIFY2(f.errors.front().find("fast") != std::string::npos, f.errors.front().c_str());
    QVERIFY(f.Widget("OpeningBox")->isVisible());
    QVERIFY(!f.Widget("MainBox")->isVisible());
  }

  // The chooser is modal, but the window's timer keeps running the states while it is open.
  void timerTicksWhileTheChooserIsOpen() {
    GuiFixture f;
    QVERIFY(f.Start());
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
    QString seen;
    const std::string report = f.ChooseWith([&](gui::Form2Dialog& d) -> std::string {
      // A state stored now is performed by the next tick, while the dialog is still up.
      f.form().v.RunState = State::NoSuchFile;
      // qWaitFor runs the event loop inside the dialog's own, which gives the timer its chance to
      // tick. A return to Idle shows that the stored state was performed.
      const bool ran = QTest::qWaitFor([&] { return f.form().v.RunState == State::Idle; }, 3000);
      seen = f.Label("Label12")->text();
      // Escape is sent whether or not the tick came, so the modal dialog ends and the test can go
      // on to report.
      QTest::keyClick(&d, Qt::Key_Escape);
      return ran ? "" : "no tick while the dialog was open";
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(seen, QString("File does not exist, choose another file"));
  }

  // The history memo keeps its last line in view.
  void historyFollowsTheLastLine() {
    GuiFixture f;
    QVERIFY(f.Start());
    QVERIFY(f.Click("BtnBoot"));
    auto* memo = qobject_cast<QPlainTextEdit*>(f.Widget("FUpHist"));
    for (int i = 0; i < 40; ++i) f.form().ui.FUpHist.Add("line " + std::to_string(i));
    f.form().ui.FUpHist.ReplaceLast("Sending block 7 of 9");
    f.window().Render();
    const QStringList lines = MemoLines(memo);
    QCOMPARE(static_cast<std::size_t>(lines.size()), f.form().ui.FUpHist.lines.size());
    QCOMPARE(lines.last(), QString("Sending block 7 of 9"));
    QCOMPARE(lines.at(lines.size() - 2), QString("line 38"));
    // Without something to scroll, value and maximum would both be 0 and the next comparison would
    // prove nothing.
    QVERIFY(memo->verticalScrollBar()->maximum() > 0);
    QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
  }
};

// The object is constructed at program start, and this is the only place where the class is handed
// on to be run.
static Register<WindowTest> registered("WindowTest");

}  // namespace tvu::gui_test

#include "window_test.moc"
