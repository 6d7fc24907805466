#include "win32/help.h"

// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

namespace tvu::win32 {

std::string HelpTopicPath(const std::string& help_dir, int context) {
  switch (context) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 9: break;
    default: context = 1;
  }
  return (std::filesystem::path(help_dir) / ("topic" + std::to_string(context) + ".html")).string();
}

std::string HelpDirectory(const std::string& program_path) {
  return (std::filesystem::path(program_path).parent_path() / "help").string();
}

bool OpenHelpTopic(const std::string& path, std::string& reason) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    reason = "The help topic " + path + " is missing: install the program again.";
    return false;
  }
  // ShellExecute's result above 32 means it started the browser.
  const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return true;
  reason = "The help topic " + path + " could not be shown: no program is set to open web pages.";
  return false;
}

}  // namespace tvu::win32
