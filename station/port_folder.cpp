/*
 * Makes a label usable as a folder name: trailing dots and spaces are replaced first, then a
 * reserved device name gets its '_'.
 */
#include "station/port_folder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace tvu {
namespace {

bool IsReservedDeviceName(std::string base) {
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr std::array<std::string_view, 4> kNames = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kNames.begin(), kNames.end(), base) != kNames.end()) return true;
  // Exactly one digit counts: "COM10" has five characters and passes.
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         std::isdigit(static_cast<unsigned char>(base[3])) != 0;
}

}  // namespace

std::string PortFolderName(const std::string& label) {
  std::string name = label;
  // Replaced, not removed: "COM3." becomes "COM3_", which is no longer reserved.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    name.back() = '_';
  }
  // Windows also takes "COM3 .txt" as the device: the name part ends before spaces and the dot.
  const std::size_t dot = name.find('.');
  // For "COM3 .txt" the dot is at 5 and `end` drops to 4, giving "COM3_ .txt".
  std::size_t end = dot == std::string::npos ? name.size() : dot;
  while (end > 0 && name[end - 1] == ' ') --end;
  if (IsReservedDeviceName(name.substr(0, end))) name = name.substr(0, end) + "_" + name.substr(end);
  // Only an empty label is still empty here.
  return name.empty() ? "port" : name;
}

}  // namespace tvu
