// The window's title as the platform shows it, and closing it while an upload runs: the
// operator is asked first, since a stopped upload leaves the unit without working firmware.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QWindow>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "qt/gui_program.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {
namespace {

const QString kCaption =
    "FIRMWARE UPLOAD UTILITY FOR TARVINE FLASH-UPLOAD DEVICES - 740T, 740R, RiX-740 Modems & Switches";

}  // namespace

class CloseTest : public QObject {
  Q_OBJECT

 private slots:
  void closingDuringAnUploadAsksFirst() {
    GuiFixture f;
    const std::string file = f.firmware_dir().toStdString() + "/fw.h86";
    WriteHexFile(file, 400);
    QVERIFY(f.Start());
    std::vector<std::string> questions;
    bool answer = false;
    f.window().question_box = [&](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    QVERIFY(f.Click("BtnCaptureFile"));
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible(), 10000);
    const std::string report = f.ChooseWith([&file](gui::Form2Dialog& d) -> std::string {
      d.FileNameBox()->selectAll();
      QTest::keyClicks(d.FileNameBox(), QString::fromStdString(file));
      if (!d.OkButton()->isVisible()) return "OK not shown";
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);

    // Idle: Close needs no question (checked last, below). Now the upload runs.
    QVERIFY(f.Click("BtnStartRun"));
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.BlockNumber > 5, 20000);

    // The close box, answered No: the window stays and the upload goes on.
    QVERIFY(!f.window().close());
    QVERIFY(f.window().isVisible());
    QCOMPARE(questions.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(questions[0]).contains("without working firmware"), questions[0].c_str());
    QVERIFY(f.form().capture->On());
    const int block = f.form().v.BlockNumber;
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.BlockNumber > block, 10000);

    // "&Close", answered No: the same.
    QVERIFY(f.Click("BtnClose"));
    QVERIFY(f.window().isVisible());
    QCOMPARE(questions.size(), std::size_t{2});

    // "&Close", answered Yes: the program ends, the capture log closed.
    answer = true;
    QVERIFY(f.Click("BtnClose"));
    QCOMPARE(questions.size(), std::size_t{3});
    QVERIFY(!f.window().isVisible());
    QVERIFY(!f.form().capture->On());
    QVERIFY(!f.window().timer().isActive());
  }

  void closingWhenIdleAsksNothing() {
    GuiFixture f;
    QVERIFY(f.Start());
    int questions = 0;
    f.window().question_box = [&](const std::string&) {
      ++questions;
      return false;
    };
    QVERIFY(f.window().close());
    QCOMPARE(questions, 0);
  }
};

class TitleTest : public QObject {
  Q_OBJECT

 private slots:
  // The caption is the window logic's, with nothing appended: no application display name,
  // which the platform would add to every title.
  void titleIsExactlyTheCaption() {
    gui::SetUpApplication();
    GuiFixture f;
    QVERIFY(f.Start());
    QCOMPARE(f.window().windowTitle(), kCaption);
    QCOMPARE(f.window().windowHandle()->title(), kCaption);
    if (QGuiApplication::platformName() != "xcb") QSKIP("what the window manager is told is seen on xcb only");
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(f.window().winId()), "-notype", "_NET_WM_NAME"});
    if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) QSKIP("xprop is not available");
    const QString shown = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    QCOMPARE(shown, "_NET_WM_NAME = \"" + kCaption + "\"");
  }
};

static Register<CloseTest> registered_close("CloseTest");
static Register<TitleTest> registered_title("TitleTest");

}  // namespace tvu::gui_test

#include "close_and_title_test.moc"
