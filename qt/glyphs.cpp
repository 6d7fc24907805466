#include "qt/glyphs.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <map>
#include <memory>

namespace tvu::gui {
namespace {

// The sizes a glyph is drawn at; a button asks for one of them (16 px at the design's scale).
constexpr std::array<int, 5> kSizes = {16, 20, 24, 32, 48};

QPixmap Draw(const QString& resource, int size) {
  QSvgRenderer renderer(resource);
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  if (!renderer.isValid()) return {};
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

// A glyph drawn when a button first shows it, at the size asked for: twenty drawings a button
// made at start-up held back the window's first frame. A size of its own list gives the very
// pixmap drawn ahead before; any other goes to that whole set of pixmaps, drawn then, so that
// what a style asks for comes out as before.
class GlyphIconEngine final : public QIconEngine {
 public:
  GlyphIconEngine(QString normal, QString disabled) : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (const int side = OwnSide(size); side > 0 && mode != QIcon::Selected) {
      QPixmap& drawn = (mode == QIcon::Disabled ? disabled_pixmaps_ : normal_pixmaps_)[side];
      if (drawn.isNull()) drawn = Draw(mode == QIcon::Disabled ? disabled_ : normal_, side);
      return drawn;
    }
    return Whole().pixmap(size, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Whole().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (OwnSide(size) > 0) return size;
    return Whole().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int s : kSizes) sizes.append(QSize(s, s));
    return sizes;
  }
  QIconEngine* clone() const override { return new GlyphIconEngine(normal_, disabled_); }
  QString key() const override { return QStringLiteral("tvu-glyph"); }

 private:
  static int OwnSide(const QSize& size) {
    if (size.width() != size.height()) return 0;
    for (const int s : kSizes) {
      if (s == size.width()) return s;
    }
    return 0;
  }
  // Every size in both modes, as the icon was once made whole.
  QIcon& Whole() {
    if (whole_.isNull()) {
      for (const int size : kSizes) {
        whole_.addPixmap(Draw(normal_, size), QIcon::Normal);
        whole_.addPixmap(Draw(disabled_, size), QIcon::Disabled);
      }
    }
    return whole_;
  }

  QString normal_;
  QString disabled_;
  std::map<int, QPixmap> normal_pixmaps_;
  std::map<int, QPixmap> disabled_pixmaps_;
  QIcon whole_;
};

}  // namespace

QString GlyphNameFor(const std::string& button_name) {
  static const std::map<std::string, QString> names = {
      {"Btn2Upload", "upload"},  {"BtnBoot", "chip"},          {"BtnChooseFile", "open"},
      {"BtnStartRun", "start"},  {"BtnGoOn", "proceed"},       {"BtnRepeatUpload", "repeat"},
      {"BtnBackToStart", "back"}, {"BtnHelp", "help"},         {"BtnClose", "close"},
      {"BtnOK", "ok"},           {"BtnCancel", "cancel"},
  };
  const auto it = names.find(button_name);
  return it == names.end() ? QString() : it->second;
}

QIcon GlyphIcon(const QString& name) {
  const QString normal = ":/glyphs/" + name + ".svg";
  const QString disabled = ":/glyphs/" + name + "-disabled.svg";
  if (name.isEmpty() || !QFile::exists(normal)) return {};
  return QIcon(new GlyphIconEngine(normal, QFile::exists(disabled) ? disabled : normal));
}

}  // namespace tvu::gui
