// The buttons' glyphs are drawn when a button first asks for one: each size and mode comes out
// pixel for pixel as the icon drawn ahead at start-up did, sizes of its own list and others.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTest>

#include "qt/glyphs.h"
#include "tests/qt/test_registry.h"

namespace tvu::gui_test {

namespace {

// The icon as it was made at start-up: every size in both modes, drawn ahead.
QIcon DrawnAhead(const QString& name) {
  const QString normal = ":/glyphs/" + name + ".svg";
  const QString disabled_file = ":/glyphs/" + name + "-disabled.svg";
  const QString disabled = QFile::exists(disabled_file) ? disabled_file : normal;
  auto draw = [](const QString& resource, int size) {
    QSvgRenderer renderer(resource);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
  };
  QIcon icon;
  for (const int size : {16, 20, 24, 32, 48}) {
    icon.addPixmap(draw(normal, size), QIcon::Normal);
    icon.addPixmap(draw(disabled, size), QIcon::Disabled);
  }
  return icon;
}

}  // namespace

class GlyphTest : public QObject {
  Q_OBJECT

 private slots:
  void drawnOnDemandAsDrawnAhead_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"upload", "chip", "open", "start", "proceed", "repeat", "back", "help", "close", "ok",
                             "cancel"}) {
      QTest::newRow(name) << QString(name);
    }
  }
  void drawnOnDemandAsDrawnAhead() {
    QFETCH(QString, name);
    const QIcon ahead = DrawnAhead(name);
    const QIcon on_demand = gui::GlyphIcon(name);
    QVERIFY(!on_demand.isNull());
    for (const int size : {16, 20, 24, 32, 48, 17, 18, 40, 64, 12}) {
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        const QSize s(size, size);
        QCOMPARE(on_demand.actualSize(s, mode), ahead.actualSize(s, mode));
        const QImage want = ahead.pixmap(s, 1.0, mode).toImage();
        const QImage got = on_demand.pixmap(s, 1.0, mode).toImage();
        QVERIFY2(got == want, qPrintable(QString("%1 px, mode %2").arg(size).arg(int(mode))));
      }
    }
  }
  void aNameWithoutADrawingGivesNoIcon() { QVERIFY(gui::GlyphIcon("no-such-glyph").isNull()); }
};

static Register<GlyphTest> registered("GlyphTest");

}  // namespace tvu::gui_test

#include "glyph_test.moc"
