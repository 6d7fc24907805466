/*
 * Remembers the working directory once, at load, and resolves relative names against that copy, so
 * a later change of directory does not move them. The directory helpers turn file system errors
 * into false.
 */
#include "base/platform_paths.h"

#include <filesystem>
#include <system_error>

#include "base/utf8_path.h"

namespace tvu {
namespace {

std::string CurrentDirectoryNow() {
  std::error_code ec;
  const auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : Utf8String(p);
}

const std::string& StartDirectoryOnce() {
  static const std::string dir = CurrentDirectoryNow();
  return dir;
}

// Taken when the program is loaded, before anything can change the working directory.
[[maybe_unused]] const bool g_start_directory_taken = !StartDirectoryOnce().empty();

}  // namespace

std::string StartDirectory() { return StartDirectoryOnce(); }

std::string FromStartDirectory(const std::string& path) {
  if (path.empty()) return path;
  const std::filesystem::path p = Utf8Path(path);
  if (p.is_absolute()) return path;
  // From /home/u, "../a.bin" gives /home/a.bin: the dots are resolved in the text alone, without
  // following links on disk.
  return Utf8String((Utf8Path(StartDirectory()) / p).lexically_normal());
}

bool EnsureDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(Utf8Path(path), ec);
  // Only this check decides, so a directory that already existed counts as success.
  return std::filesystem::is_directory(Utf8Path(path), ec);
}

bool UsableDirectory(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(Utf8Path(path), ec);
}

}  // namespace tvu
