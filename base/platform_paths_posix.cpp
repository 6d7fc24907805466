// The per-user directories on Linux and macOS: the XDG base directories under the home directory.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/platform_paths.h"

namespace tvu {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// $HOME, else the account's entry, when it names an existing directory; empty when neither does.
std::string UsableHome() {
  if (std::string home = Env("HOME"); UsableDirectory(home)) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && UsableDirectory(pw->pw_dir)) {
    return pw->pw_dir;
  }
  return {};
}

// An XDG base directory: the variable when it holds an absolute path (relative ones are to be
// ignored), else the fallback under the home directory; `without_home` when there is no usable
// home.
std::string XdgDir(const char* var, const char* fallback_under_home, const std::string& without_home) {
  const std::string v = Env(var);
  if (!v.empty() && v.front() == '/') return (std::filesystem::path(v) / "tvuflash").string();
  const std::string home = UsableHome();
  if (home.empty()) return without_home;
  return (std::filesystem::path(home) / fallback_under_home / "tvuflash").string();
}

}  // namespace

std::string EnvironmentText(const char* name) { return Env(name); }

std::string HomeDirectory() {
  const std::string home = UsableHome();
  return home.empty() ? StartDirectory() : home;
}

std::string RunningProgramPath() {
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

bool DirectoryWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// Settings steer what the program opens (the port map names devices): without a home of the
// user's own there are none, rather than whatever lies in the directory the program started in.
std::string SettingsDirectory() { return XdgDir("XDG_CONFIG_HOME", ".config", std::string()); }

// The data files live where the operator can see them, as in a portable install.
std::string UserDataDirectory() { return XdgDir("XDG_DATA_HOME", ".local/share", StartDirectory()); }

}  // namespace tvu
