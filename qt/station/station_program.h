#pragma once
// tvuflash-gui --station PROFILE: the station window alone, set up by the line's profile and
// what the command line overrides. On a platform with no screen (offscreen) nobody can press
// Start: the station starts at once, the program ends when every port is done and prints a
// line per port (units ok and failed, ms per block) and the station's figures.
#include "app/window/window_options.h"

namespace tvu::gui {

// The program's exit status: 0 every unit passed, 1 a unit failed or a record is missing,
// 2 the profile or the image was refused.
int RunStationProgram(const WindowOptions& options);

}  // namespace tvu::gui
