// Windows keeps the old drive rule: only a directory on drive C is remembered, written in upper
// case, and anything else stands as the root of drive C.
#include "app/data_files_dir_platform.h"

namespace tvu::platform {
namespace {

constexpr const char* kDriveCRoot = "C:\\";

// Upper case for the letters a to z only; everything else is kept.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

std::string DefaultDataFilesDir() { return kDriveCRoot; }

bool MayOpenRememberedLine(const std::string& line) {
  if (line.front() != 'C' && line.front() != 'c') return false;
  return UpperAscii(line) != kDriveCRoot;
}

std::string LineToRemember(const std::string& directory) {
  const std::string upper = UpperAscii(directory);
  return upper.front() == 'C' ? upper : kDriveCRoot;
}

}  // namespace tvu::platform
