/*
 * Maps button names to drawings and renders those SVG resources into icons. GlyphNameFor() gives
 * an empty name for an unlisted button, which GlyphIcon() answers with a null icon, so the two can
 * be chained without a check.
 */
#include "qt/glyphs.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>

namespace tvu::gui {
namespace {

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
  QIcon icon;
  // Rendering at several sizes lets QIcon choose a sharp image. Without a separate disabled
  // drawing, the normal one serves both states.
  for (const int size : {16, 20, 24, 32, 48}) {
    icon.addPixmap(Draw(normal, size), QIcon::Normal);
    icon.addPixmap(Draw(QFile::exists(disabled) ? disabled : normal, size), QIcon::Disabled);
  }
  return icon;
}

}  // namespace tvu::gui
