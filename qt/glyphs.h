#pragma once
// The buttons' glyphs and the logo: our own SVG drawings, built in as resources.
#include <QIcon>
#include <QString>
#include <string>

namespace tvu::gui {

// The glyph of a button by the control's name ("" when the button has none of its own).
QString GlyphNameFor(const std::string& button_name);
// An icon with a normal and a disabled image, drawn from ":/glyphs/<name>.svg" and
// ":/glyphs/<name>-disabled.svg". A name without a drawing gives a null icon.
QIcon GlyphIcon(const QString& name);

inline const char* kLogoResource = ":/logo.svg";
inline const char* kAppIconResource = ":/tvuflash.svg";

}  // namespace tvu::gui
