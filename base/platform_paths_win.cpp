// The per-user directories on Windows: %APPDATA% and %LOCALAPPDATA%, else the user's profile.
#include <cstdlib>
#include <filesystem>

#include "base/platform_paths.h"

namespace tvu {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

std::string WindowsDir(const char* var) {
  std::string base = Env(var);
  if (base.empty()) base = Env("USERPROFILE");
  return (std::filesystem::path(base) / "TVUflash").string();
}

}  // namespace

std::string HomeDirectory() {
  if (std::string home = Env("USERPROFILE"); UsableDirectory(home)) return home;
  return StartDirectory();
}

std::string SettingsDirectory() { return WindowsDir("APPDATA"); }

std::string UserDataDirectory() { return WindowsDir("LOCALAPPDATA"); }

}  // namespace tvu
