#pragma once
// A hidden mode of the program for the documentation: it drives its own window through a
// software upload and a factory upload against virtual units, as an operator would, and saves a
// picture of the window at each step (opening.png, file-chooser.png, upload-progress.png,
// upload-complete.png, factory-complete.png, help.png).
//
// The upload file is the first .h86 file in "Firmware" under the directory the file chooser
// opens in (the home directory unless one is remembered).
#include <string>

namespace tvu::gui {

class GuiProgram;

// Returns 0 when every step was reached, 3 when a step timed out (its picture is saved anyway).
int RunScreenshotTour(GuiProgram& program, const std::string& out_dir);

}  // namespace tvu::gui
