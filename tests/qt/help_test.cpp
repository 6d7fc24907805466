// The help window: the topic of every context number the window uses, its links, and the
// topic following the situation.
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include "firmware/image_origin.h"
#include "qt/form1_window.h"
#include "qt/help_window.h"
#include "tests/qt/gui_fixture.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest finds this table by the "_data" suffix and runs eachTopicOpens() once per row. The
  // column names and types must match the QFETCH lines there.
  void eachTopicOpens_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("1 opening panel") << 1 << "Getting started" << "Remote Control Port";
    QTest::newRow("3 software upload") << 3 << "Software upload" << "Choose File";
    QTest::newRow("4 file ready") << 4 << "Starting the upload" << "POWER UP THE UNIT, NOW";
    QTest::newRow("5 after an upload") << 5 << "After an upload" << "Checksums match, Upload successful";
    QTest::newRow("9 factory bootstrap") << 9 << "Factory bootstrap" << "JP1";
  }
  void eachTopicOpens() {
    QFETCH(int, context);
    QFETCH(QString, title);
    QFETCH(QString, phrase);
    GuiFixture f;
    QVERIFY(f.Start());
    // Setting the number directly reaches topics such as 4 and 5 without an upload having to be
    // run first. Context 5, for example, must then open qrc:/help/topic5.html.
    f.form().v.HelpTopic = static_cast<std::int16_t>(context);
    QVERIFY(f.Click("BtnHelp"));
    gui::HelpWindow& help = f.window().help();
    QVERIFY(help.isVisible());
    QCOMPARE(help.browser()->source(), QUrl(QString("qrc:/help/topic%1.html").arg(context)));
    QCOMPARE(help.browser()->documentTitle(), title);
    QVERIFY2(help.browser()->toPlainText().contains(phrase), qPrintable(phrase));
    QVERIFY(help.windowTitle().endsWith(title));
  }

  // The window sets the topic as the operator goes on: 1 at the start, 3 for a software upload,
  // 9 for the factory upload, 1 again back at the start.
  void theTopicFollowsTheSituation() {
    GuiFixture f;
    QVERIFY(f.Start());
    // One browser pointer serves all the clicks below, so the test also depends on the window
    // reusing its help window.
    QTextBrowser* browser = f.window().help().browser();
    QVERIFY(f.Click("BtnHelp"));
    QCOMPARE(browser->source(), QUrl("qrc:/help/topic1.html"));
    QVERIFY(f.Click("Btn2Upload"));
    QVERIFY(f.Click("BtnHelp"));
    QCOMPARE(browser->source(), QUrl("qrc:/help/topic3.html"));
    // The way back is forced instead of waiting for the run to offer it. Click() refuses a hidden
    // button, so Render() has to bring the changed field to the widget first.
    f.form().v.RunState = State::Idle;
    f.form().ui.BtnBackToStart.visible = true;
    f.window().Render();
    QVERIFY(f.Click("BtnBackToStart"));
    QVERIFY(f.Click("BtnBoot"));
    QVERIFY(f.Click("BtnHelp"));
    QCOMPARE(browser->source(), QUrl("qrc:/help/topic9.html"));
  }

  void everyLinkLeadsToATopic() {
    const QRegularExpression href("href=\"([^\"]+)\"");
    // The list is fixed: a new help page has its own links checked only once it is added here.
    for (const char* page : {"topic1", "topic3", "topic4", "topic5", "topic9", "cable"}) {
      QFile file(QString(":/help/%1.html").arg(page));
      QVERIFY2(file.open(QIODevice::ReadOnly), page);
      const QString html = QString::fromUtf8(file.readAll());
      for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        // Link targets are looked up beside the pages, so "topic3.html" becomes
        // ":/help/topic3.html". A link with a fragment or to a web address would fail this check.
        QVERIFY2(QFile::exists(":/help/" + target), qPrintable(QString(page) + " -> " + target));
      }
    }
  }

  // The help window names the program's version and, in a build with the stand-in images, says so.
  void theHelpWindowSaysWhatTheProgramCarries() {
    gui::HelpWindow help;
    auto* about = help.findChild<QLabel*>("HelpAbout");
    QVERIFY(about != nullptr);
    QVERIFY(about->text().startsWith("TVUflash "));
    QCOMPARE(about->text().contains("stand-in unit images (not for real boards)"),
             firmware::BuiltWithStandInImages());
  }

  // The cable: pins 2, 3 and 5 straight through between two female DB9 connectors, nothing else.
  void theCableTopicShowsOnlyThreeWires() {
    gui::HelpWindow help;
    help.browser()->setSource(QUrl("qrc:/help/cable.html"));
    const QString text = help.browser()->toPlainText();
    QVERIFY(text.contains("DB9 female"));
    for (const char* pin : {"Pin 2  ---------------  Pin 2", "Pin 3  ---------------  Pin 3",
                            "Pin 5  ---------------  Pin 5"}) {
      QVERIFY2(text.contains(pin), pin);
    }
    // The set leaves out just 2, 3 and 5, so a mention of another pin in the form "Pin 7" fails
    // the test.
    QVERIFY(!text.contains(QRegularExpression("Pin [146789]")));
    QVERIFY(text.contains("NO OTHER PINS SHOULD BE CONNECTED"));
  }
};

static Register<HelpTest> registered("HelpTest");

}  // namespace tvu::gui_test

#include "help_test.moc"
