#include "base/platform_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace tvu {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

std::string Join(const std::string& dir, const std::string& leaf) {
  return (std::filesystem::path(dir) / leaf).string();
}

#ifdef _WIN32

std::string WindowsDir(const char* var) {
  std::string base = Env(var);
  if (base.empty()) base = Env("USERPROFILE");
  return Join(base, "TVUflash");
}

#else

std::string HomeDirectory() {
  if (std::string home = Env("HOME"); !home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return ".";
}

// An XDG base directory: the variable when it holds an absolute path (relative ones are to be
// ignored), else the fallback under the home directory.
std::string XdgDir(const char* var, const char* fallback_under_home) {
  const std::string v = Env(var);
  const std::string base = !v.empty() && v.front() == '/' ? v : Join(HomeDirectory(), fallback_under_home);
  return Join(base, "tvuflash");
}

#endif

}  // namespace

std::string SettingsDirectory() {
#ifdef _WIN32
  return WindowsDir("APPDATA");
#else
  return XdgDir("XDG_CONFIG_HOME", ".config");
#endif
}

std::string UserDataDirectory() {
#ifdef _WIN32
  return WindowsDir("LOCALAPPDATA");
#else
  return XdgDir("XDG_DATA_HOME", ".local/share");
#endif
}

bool EnsureDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

}  // namespace tvu
