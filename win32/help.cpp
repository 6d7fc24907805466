#include "win32/help.h"

// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "base/utf8_path.h"
#include "base/wide_text_win.h"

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
  return Utf8String(Utf8Path(help_dir) / ("topic" + std::to_string(context) + ".html"));
}

std::string HelpDirectory(const std::string& program_path) {
  return Utf8String(Utf8Path(program_path).parent_path() / "help");
}

bool OpenHelpTopic(const std::string& path, std::string& reason) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Utf8Path(path), ec)) {
    reason = "The help topic " + path + " is missing: install the program again.";
    return false;
  }
  // ShellExecute's result above 32 means it started the browser.
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", WideText(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result > 32) return true;
  reason = "The help topic " + path + " could not be shown: no program is set to open web pages.";
  return false;
}

}  // namespace tvu::win32
