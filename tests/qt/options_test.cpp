// The command line of tvuflash-gui.
#include <QTest>

#include "qt/gui_program.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

// Feeds argument lists to ParseGuiOptions() and checks its result, the options it filled in and
// the message for a refused list. Only the parser is called, so no window or fixture is needed.
// parses() takes its cases from a table and starts each with fresh options, while the other slots
// make several calls in a row on the same GuiOptions.
class OptionsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row must stream its values in the order of these columns. The error text stands between
  // `jumpers` and `fast`, so the last two values of a row are the message and the --fast flag.
  void parses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("data_dir");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<bool>("jumpers");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("fast");
    QTest::newRow("nothing") << QStringList{} << true << "" << false << false << "" << false;
    QTest::newRow("fast") << QStringList{"--fast", "--simulate"} << true << "" << true << false << "" << true;
    QTest::newRow("data dir") << QStringList{"--data-dir", "/srv/tvu"} << true << "/srv/tvu" << false << false << "" << false;
    QTest::newRow("data dir =") << QStringList{"--data-dir=/srv/tvu"} << true << "/srv/tvu" << false << false << "" << false;
    QTest::newRow("simulate") << QStringList{"--simulate"} << true << "" << true << false << "" << false;
    // The jumper option alone must also switch on `simulate`, hence two true values for one
    // argument.
    QTest::newRow("jumpers imply a unit") << QStringList{"--simulate-jumpers"} << true << "" << true << true << "" << false;
    // "-platform" and its value must pass without an error, and the option after them must still
    // be read.
    QTest::newRow("Qt's own options") << QStringList{"-platform", "offscreen", "--simulate"} << true << "" << true
                                      << false << "" << false;
    QTest::newRow("data dir without a value") << QStringList{"--data-dir"} << false << "" << false << false
                                              << "--data-dir needs a value" << false;
    // An empty value after "=" is refused with the same message as a missing one.
    QTest::newRow("empty data dir") << QStringList{"--data-dir="} << false << "" << false << false
                                    << "--data-dir needs a value" << false;
    // A longer word that begins with a known option must not be taken for it. The true for
    // `simulate` has no effect, since parses() stops before the option fields when a list is
    // refused.
    QTest::newRow("unknown") << QStringList{"--simulated"} << false << "" << true << false
                             << "unknown option --simulated" << false;
  }
  void recordFile() {
    gui::GuiOptions o;
    std::string why;
    bool help = false;
    QVERIFY(gui::ParseGuiOptions({"--record", "/srv/units.jsonl"}, o, why, help));
    QCOMPARE(QString::fromStdString(o.record), QString("/srv/units.jsonl"));
    QVERIFY(!gui::ParseGuiOptions({"--record"}, o, why, help));
    QCOMPARE(QString::fromStdString(why), QString("--record needs a value"));
    // The command holds spaces but arrives as one argument and must be stored whole. The timeout
    // uses the "=" form, so both ways of giving a value occur in one call.
    QVERIFY(gui::ParseGuiOptions({"--on-record", "mes-send --line 3", "--on-record-timeout=2.5"}, o, why, help));
    QCOMPARE(QString::fromStdString(o.on_record), QString("mes-send --line 3"));
    QCOMPARE(o.on_record_timeout, 2.5);
    // Zero is refused as well as text that is no number, because the timeout must be above 0.
    QVERIFY(!gui::ParseGuiOptions({"--on-record-timeout", "0"}, o, why, help));
    QVERIFY(!gui::ParseGuiOptions({"--on-record-timeout", "soon"}, o, why, help));
    QCOMPARE(QString::fromStdString(why), QString("--on-record-timeout needs a number of seconds above 0"));
  }
  // The window waits for a lost line as long as the command line does unless told otherwise.
  void reconnectWithin() {
    gui::GuiOptions o;
    std::string why;
    bool help = false;
    QVERIFY(gui::ParseGuiOptions({}, o, why, help));
    QCOMPARE(o.reconnect_within, 30);
    // Here 0 is a valid value, unlike for --on-record-timeout, and it must replace the default of
    // 30 left by the call before. The upper end is limited too: 86401 is refused.
    QVERIFY(gui::ParseGuiOptions({"--reconnect-within", "0"}, o, why, help));
    QCOMPARE(o.reconnect_within, 0);
    QVERIFY(!gui::ParseGuiOptions({"--reconnect-within", "86401"}, o, why, help));
  }
  void parses() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, data_dir);
    QFETCH(bool, simulate);
    QFETCH(bool, jumpers);
    QFETCH(QString, error);
    QFETCH(bool, fast);
    std::vector<std::string> a;
    for (const QString& s : args) a.push_back(s.toStdString());
    gui::GuiOptions o;
    std::string why;
    bool help = false;
    QCOMPARE(gui::ParseGuiOptions(a, o, why, help), ok);
    // This also runs for accepted lists, whose message must have stayed empty.
    QCOMPARE(QString::fromStdString(why), error);
    // For a refused list only the result and the message are checked, not what the parser had
    // stored by then.
    if (!ok) return;
    QCOMPARE(QString::fromStdString(o.data_dir), data_dir);
    QCOMPARE(o.simulate, simulate);
    QCOMPARE(o.simulate_jumpers, jumpers);
    QCOMPARE(o.fast_transfer, fast);
    QVERIFY(!help);
  }
};

static Register<OptionsTest> registered("OptionsTest");

}  // namespace tvu::gui_test

#include "options_test.moc"
