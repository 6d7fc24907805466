// Windows keeps the old drive rule: only a directory on drive C is remembered, written in upper
// case, and anything else stands as the root of drive C.
#include "app/data_files_dir_platform.h"

#include <windows.h>

#include <cstdlib>

#include "base/byte_file.h"
#include "base/wide_text_win.h"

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

// The user's Documents, where downloaded firmware is kept, when it is on drive C (the only
// drive a directory is remembered on); else the root of drive C. Read from the user's shell
// folders in the registry (a Documents moved elsewhere is found there), as the command line
// links no shell library.
std::string DefaultDataFilesDir() {
  wchar_t path[MAX_PATH * 2];
  DWORD size = sizeof path;
  std::string documents;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                     L"Personal", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, path, &size) == ERROR_SUCCESS) {
    documents = Utf8Text(path);
  }
  // Not written yet on a new profile (the shell writes it when first asked): the profile's own.
  if (documents.empty()) {
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    if (profile != nullptr && *profile != L'\0') documents = Utf8Text(profile) + "\\Documents";
  }
  if (documents.size() < 3 || (documents[0] != 'C' && documents[0] != 'c') || !DirectoryExists(documents)) {
    return kDriveCRoot;
  }
  return documents;
}

bool MayOpenRememberedLine(const std::string& line) {
  if (line.front() != 'C' && line.front() != 'c') return false;
  return UpperAscii(line) != kDriveCRoot;
}

std::string LineToRemember(const std::string& directory) {
  const std::string upper = UpperAscii(directory);
  return upper.front() == 'C' ? upper : kDriveCRoot;
}

}  // namespace tvu::platform
