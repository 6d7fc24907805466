#pragma once
// The help topics: the same HTML pages as the Qt window's (context numbers 1, 3, 4, 5, 9),
// installed beside the program in help\, shown in the user's browser.
#include <string>

namespace tvu::win32 {

// The topic file of a context number (an unknown number gives the first topic) in `help_dir`.
std::string HelpTopicPath(const std::string& help_dir, int context);

// The help directory beside the program file.
std::string HelpDirectory(const std::string& program_path);

// Opens the topic in the browser; false (with the reason) when there is no such file or the
// system could not open it.
bool OpenHelpTopic(const std::string& path, std::string& reason);

}  // namespace tvu::win32
