// The file chooser driven through its widgets: OK only for an existing file, a missing name
// closing as Cancel, the type list writing its mask, double clicks, and the remembered directory.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/tform2.h"
#include "qt/form1_window.h"
#include "qt/form2_dialog.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {
namespace {

// Operates the file chooser as a user would, with keys and clicks on its widgets, and then checks
// what the main window made of it. ChooseWith runs a function on the shown dialog and hands back
// its report: an empty string means all went well, other text names what was wrong. The function
// has to close the dialog itself, by OK, Cancel, Escape or a double click, before ModalResult,
// InputFileName and the current directory are looked at. The chooser moves the current directory
// of the whole process, which later steps rely on.
std::string Expect(bool ok, const std::string& what) { return ok ? "" : what; }

// Selecting first makes one Backspace remove the mask or name as a whole.
void ClearBox(QLineEdit* box) {
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
}

}  // namespace

// QTest runs the private slots as tests; the helpers above them are plain members and are not run.
// QVERIFY leaves its function with a bare return, so it cannot be used in the lambdas, which
// return a string, or in a helper that returns bool.
class ChooserTest : public QObject {
  Q_OBJECT

 private:
  // Started, "&Software Upload" clicked and the port open.
  bool OpenMainPanel(GuiFixture& f) {
    if (!f.Start() || !f.Click("Btn2Upload")) return false;
    // The button alone is not enough: the run state must be Idle as well before a test goes on.
    return QTest::qWaitFor([&] { return f.Button("BtnChooseFile")->isVisible() && f.form().v.RunState == State::Idle; }, 10000);
  }
  QString SettingsFile(GuiFixture& f) { return f.settings_dir() + "/TVUflash.set"; }

 private slots:
  void opensWithTheTypeListOfTheMainWindow() {
    GuiFixture f;
    QVERIFY(OpenMainPanel(f));
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      std::string r;
      if (d.windowTitle() != "Select a File Name") r += "caption; ";
      QStringList types;
      for (int i = 0; i < d.FilterBox()->count(); ++i) types << d.FilterBox()->itemText(i);
      // The first entry, where the chooser starts, lists every input type.
      if (types != QStringList{"All input files", "Tarvine Upload (.tvu)", "Binary (.bin)",
                               "Intel HEX (.h86)", "Intel HEX (.mcs)"}) {
        r += "types: " + types.join(",").toStdString() + "; ";
      }
      // At opening the box holds the masks of the first type, joined by semicolons. A mask is no
      // file name, so OK is still hidden.
      if (d.FileNameBox()->text() != "*.tvu;*.bin;*.h86;*.mcs") r += "name box: " + d.FileNameBox()->text().toStdString() + "; ";
      if (d.OkButton()->isVisible()) r += "OK shown for a mask; ";
      if (d.CurrentDirectoryLabel()->text() != QDir::currentPath()) r += "directory label; ";
      if (d.DirectoryList()->findItems("Firmware", Qt::MatchExactly).isEmpty()) r += "no Firmware entry; ";
#ifndef _WIN32
      if (d.DriveBox()->isVisible()) r += "a drive selector without drives; ";
#endif
      QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
      return r;
    });
    QVERIFY2(report.empty(), report.c_str());
    QVERIFY(f.Button("BtnChooseFile")->isVisible());
    QCOMPARE(f.form().Form2->ModalResult, kModalCancel);
  }

  void okOnAnExistingTypedNameChoosesIt() {
    GuiFixture f;
    WriteHexFile(f.firmware_dir().toStdString() + "/fw.h86", 4);
    QVERIFY(OpenMainPanel(f));
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      ClearBox(d.FileNameBox());
      if (d.OkButton()->isVisible()) return "OK shown for an empty box";
      QTest::keyClicks(d.FileNameBox(), "Firmware/fw.h86");
      if (!d.OkButton()->isVisible()) return "OK not shown for a name";
      // The key goes to the name box, not to the button, so this also covers Enter while typing.
      QTest::keyClick(d.FileNameBox(), Qt::Key_Return);  // Enter presses OK
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(f.form().Form2->ModalResult, kModalOK);
    // The name is kept as typed, relative to the current directory, which has not moved.
    QCOMPARE(f.form().v.InputFileName.str(), std::string("Firmware/fw.h86"));
    QVERIFY(!f.Button("BtnChooseFile")->isVisible());
    // The choice starts work on the file; the Start button together with Idle shows that it has
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnStartRun")->isVisible() && f.form().v.RunState == State::Idle, 20000);
    // The directory shown is remembered for the next run.
    QFile set(SettingsFile(f));
    QVERIFY(set.open(QIODevice::ReadOnly));
    // What is saved is the directory shown in the chooser, not the one the file lies in, so
    // "Firmware" does not appear. The file is opened without the Text flag, which keeps the CR
    // visible on each platform.
    QCOMPARE(QString::fromLocal8Bit(set.readAll()), QDir::currentPath() + "\r\n");
  }

  void aMissingNameClosesAsCancel() {
    GuiFixture f;
    QVERIFY(OpenMainPanel(f));
    // OK appears for any name typed; whether the file exists is decided when it is pressed. A
    // missing one ends as Cancel, with no error shown and no settings file written.
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      ClearBox(d.FileNameBox());
      QTest::keyClicks(d.FileNameBox(), "nothere.h86");
      if (!d.OkButton()->isVisible()) return "OK not shown";
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(f.form().Form2->ModalResult, kModalCancel);
    QVERIFY(f.Button("BtnChooseFile")->isVisible());
    QVERIFY(f.form().v.RunState == State::Idle);
    QVERIFY(!QFile::exists(SettingsFile(f)));
    QVERIFY(f.errors.empty());
  }

  void aTypeChangeWritesItsMaskAndKeepsOk() {
    GuiFixture f;
    QVERIFY(OpenMainPanel(f));
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      ClearBox(d.FileNameBox());
      QTest::keyClicks(d.FileNameBox(), "abc.h86");
      // Two steps down from "All input files" (0) pass "Tarvine Upload" (1) and reach "Binary"
      // (2).
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);  // Binary (.bin)
      std::string r = Expect(d.FileNameBox()->text() == "*.bin", "name box: " + d.FileNameBox()->text().toStdString());
      // OK was brought up by the typed name and stays when the mask replaces it, unlike at
      // opening, where the mask found it hidden.
      r += Expect(d.OkButton()->isVisible(), "; OK hidden by the mask");
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);  // a mask in the box: Cancel
      return r;
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(f.form().Form2->ModalResult, kModalCancel);
    QVERIFY(f.Button("BtnChooseFile")->isVisible());
  }

  void doubleClickOnAFileActsAsOk() {
    GuiFixture f;
    WriteHexFile(f.firmware_dir().toStdString() + "/one.h86", 4);
    WriteHexFile(f.firmware_dir().toStdString() + "/two.h86", 4);
    QVERIFY(OpenMainPanel(f));
    const std::string report = f.ChooseWith([&f](gui::Form2Dialog& d) -> std::string {
      // Three steps down select "Intel HEX (.h86)", so the list and the name box below must show
      // that type.
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      if (!DoubleClickItem(d.DirectoryList(), "Firmware")) return "no Firmware directory";
      std::string r = Expect(d.CurrentDirectoryLabel()->text() == f.firmware_dir(),
                             "directory label: " + d.CurrentDirectoryLabel()->text().toStdString() + "; ");
      QStringList files;
      for (int i = 0; i < d.FileList()->count(); ++i) files << d.FileList()->item(i)->text();
      r += Expect(files == QStringList{"one.h86", "two.h86"}, "files: " + files.join(",").toStdString() + "; ");
      // A change of directory keeps the mask of the chosen type.
      r += Expect(d.FileNameBox()->text() == "*.h86", "name box after the directory change; ");
      if (!DoubleClickItem(d.FileList(), "two.h86")) return r + "two.h86 not listed";
      return r;
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(f.form().Form2->ModalResult, kModalOK);
    // The name carries no directory here, because the double click on Firmware made that the
    // current one. Name and current directory belong together: moving the directory afterwards
    // would make the name point elsewhere.
    QCOMPARE(f.form().v.InputFileName.str(), std::string("two.h86"));
    QCOMPARE(QDir::currentPath(), f.firmware_dir());
  }

  void escapeCancels() {
    GuiFixture f;
    QVERIFY(OpenMainPanel(f));
    const std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      // The key is sent to the dialog itself, not to one of its widgets.
      QTest::keyClick(&d, Qt::Key_Escape);
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(f.form().Form2->ModalResult, kModalCancel);
    QVERIFY(f.Button("BtnChooseFile")->isVisible());
  }

  void theDirectoryListGoesUp() {
    GuiFixture f;
    QVERIFY(OpenMainPanel(f));
    const std::string report = f.ChooseWith([&f](gui::Form2Dialog& d) -> std::string {
      if (!DoubleClickItem(d.DirectoryList(), "Firmware")) return "no Firmware directory";
      if (!DoubleClickItem(d.DirectoryList(), "..")) return "no way up";
      const std::string r = Expect(d.CurrentDirectoryLabel()->text() == f.home(),
                                   "directory label: " + d.CurrentDirectoryLabel()->text().toStdString());
      QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
      return r;
    });
    QVERIFY2(report.empty(), report.c_str());
    // Cancel does not undo the moves made in the dialog; the directory is home again because ".."
    // led there.
    QCOMPARE(QDir::currentPath(), f.home());
  }

  // The chooser opens where it was left, in this run and in the next one.
  void theDirectoryIsRemembered() {
    GuiFixture f;
    WriteHexFile(f.firmware_dir().toStdString() + "/fw.h86", 4);
    QVERIFY(OpenMainPanel(f));
    // Leaves by Cancel on purpose: the directory must be kept within the run even if no file is
    // chosen.
    std::string report = f.ChooseWith([](gui::Form2Dialog& d) -> std::string {
      if (!DoubleClickItem(d.DirectoryList(), "Firmware")) return "no Firmware directory";
      QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
      return "";
    });
    QVERIFY2(report.empty(), report.c_str());
    // Shown again in the same run: where the operator left it, with OK as it was.
    report = f.ChooseWith([&f](gui::Form2Dialog& d) -> std::string {
      std::string r = Expect(d.CurrentDirectoryLabel()->text() == f.firmware_dir(),
                             "second showing opens in " + d.CurrentDirectoryLabel()->text().toStdString() + "; ");
      // No name was typed in the first showing, so OK is still hidden.
      r += Expect(!d.OkButton()->isVisible(), "OK shown; ");
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      QTest::keyClick(d.FilterBox(), Qt::Key_Down);
      if (!ClickItem(d.FileList(), "fw.h86")) return r + "fw.h86 not listed";
      QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      return r;
    });
    QVERIFY2(report.empty(), report.c_str());
    QCOMPARE(f.form().Form2->ModalResult, kModalOK);
    // The work started by the choice must end before the program is restarted below.
    QTRY_VERIFY_WITH_TIMEOUT(f.form().v.RunState == State::Idle, 20000);

    // The next run of the program.
    QDir::setCurrent(f.home());
    // The current directory was put back to home first, so the chooser can find Firmware again
    // only through the saved setting, not through the directory the process was left in.
    QVERIFY(f.Restart());
    QVERIFY(f.Click("Btn2Upload"));
    QTRY_VERIFY_WITH_TIMEOUT(f.Button("BtnChooseFile")->isVisible() && f.form().v.RunState == State::Idle, 10000);
    report = f.ChooseWith([&f](gui::Form2Dialog& d) -> std::string {
      const std::string r = Expect(d.CurrentDirectoryLabel()->text() == f.firmware_dir(),
                                   "next run opens in " + d.CurrentDirectoryLabel()->text().toStdString());
      QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
      return r;
    });
    QVERIFY2(report.empty(), report.c_str());
  }
};

// Constructing this object at program start enters the class in the registry under its name;
// nothing else here refers to it.
static Register<ChooserTest> registered("ChooserTest");

}  // namespace tvu::gui_test

#include "chooser_test.moc"
