#pragma once
// The command line's own words for the window's captions that name its buttons: a script has
// no <Start Upload> to click. The status texts of the unit's dialogue are printed as they are.
#include <string>

#include "cli/window_printer.h"

namespace tvu {

// The handshake window after "Start Upload": the unit must be powered up within it.
inline constexpr double kHandshakeWindowSeconds = 12.5;

CommandWords UploadWords();
CommandWords FactoryWords(bool waits_for_enter);
CommandWords ConvertWords();

}  // namespace tvu
