// The per-user directories on Windows: %APPDATA% and %LOCALAPPDATA%, else the user's profile.
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "base/platform_paths.h"

namespace tvu {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// Empty when neither the variable nor the profile names a directory.
std::string WindowsDir(const char* var) {
  std::string base = Env(var);
  if (base.empty()) base = Env("USERPROFILE");
  if (base.empty()) return {};
  return (std::filesystem::path(base) / "TVUflash").string();
}

}  // namespace

std::string HomeDirectory() {
  if (std::string home = Env("USERPROFILE"); UsableDirectory(home)) return home;
  return StartDirectory();
}

std::string RunningProgramPath() {
  char path[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
  return n == 0 || n >= sizeof path ? std::string() : std::string(path, n);
}

bool DirectoryWritable(const std::string& path) {
  if (!UsableDirectory(path)) return false;
  const std::string probe =
      (std::filesystem::path(path) / (".tvuflash-probe-" + std::to_string(::GetCurrentProcessId()))).string();
  HANDLE h = ::CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string SettingsDirectory() { return WindowsDir("APPDATA"); }

std::string UserDataDirectory() {
  const std::string dir = WindowsDir("LOCALAPPDATA");
  return dir.empty() ? StartDirectory() : dir;
}

}  // namespace tvu
