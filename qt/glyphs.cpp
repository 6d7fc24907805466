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
  // A drawing that cannot be loaded gives a null pixmap instead of a blank one.
  if (!renderer.isValid()) return {};
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

// A glyph drawn when a button first shows it, at the size asked for: twenty drawings a button
// made at start-up held back the window's first frame. A size of its own list gives the very
// pixmap drawn ahead before. Another square size (a button asks for 17 px at a scale of 1.07)
// is made from the one drawing of its list that the whole set would have picked, the smallest
// at least that large (else the largest), by the same icon machinery, so it comes out as from
// the whole set without drawing the other nine; anything else goes to that whole set.
class GlyphIconEngine final : public QIconEngine {
 public:
  GlyphIconEngine(QString normal, QString disabled) : normal_(std::move(normal)), disabled_(std::move(disabled)) {}

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (const int side = OwnSide(size); side > 0 && mode != QIcon::Selected) return Drawn(side, mode);
    if (QIcon* one = PickedFor(size, mode)) return one->pixmap(size, mode, state);
    return Whole().pixmap(size, mode, state);
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Whole().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (OwnSide(size) > 0) return size;
    if (QIcon* one = PickedFor(size, mode)) return one->actualSize(size, mode, state);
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
  QPixmap& Drawn(int side, QIcon::Mode mode) {
    const bool disabled = mode == QIcon::Disabled;
    QPixmap& drawn = (disabled ? disabled_pixmaps_ : normal_pixmaps_)[side];
    if (drawn.isNull()) drawn = Draw(disabled ? disabled_ : normal_, side);
    return drawn;
  }
  // An icon of the one drawing the whole set picks for a square `size` in `mode` (a disabled
  // glyph from the disabled drawings, an active one from the normal ones, as the set does);
  // null for the requests it does not stand in for.
  QIcon* PickedFor(const QSize& size, QIcon::Mode mode) {
    if (size.width() != size.height() || size.width() <= 0 || mode == QIcon::Selected) return nullptr;
    int pick = kSizes.back();
    for (const int s : kSizes) {
      if (s >= size.width()) {
        pick = s;
        break;
      }
    }
    const bool disabled = mode == QIcon::Disabled;
    QIcon& one = (disabled ? disabled_picked_ : normal_picked_)[pick];
    if (one.isNull()) one.addPixmap(Drawn(pick, mode), disabled ? QIcon::Disabled : QIcon::Normal);
    return &one;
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
  std::map<int, QIcon> normal_picked_;
  std::map<int, QIcon> disabled_picked_;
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
