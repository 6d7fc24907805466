/*
 * Compares the program's directory with a fixed list, the build's install directory first; one
 * match makes the program an installed one.
 */
#include <filesystem>
#include <system_error>

#include "app/installed_program.h"
#include "tvu_build_info.h"

namespace tvu {
namespace {

// The same directory: by the file system where both exist, else by their normal spelling.
bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  // With an error code given, a directory that does not exist yields false instead of an
  // exception, and the spelling below decides.
  if (std::filesystem::equivalent(a, b, ec)) return true;
  auto spelled = [](const std::filesystem::path& p) {
    // Normalizing keeps a trailing slash, so "/usr/bin/" is cut to "/usr/bin"; a lone "/" stays.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return spelled(a) == spelled(b);
}

}  // namespace

bool IsInstalledProgramDir(const std::string& program_dir) {
  if (program_dir.empty()) return false;
  static const char* const kSystemProgramDirs[] = {kInstallBinDir,    "/usr/bin",  "/usr/local/bin", "/bin",
                                                   "/usr/sbin",       "/sbin",     "/usr/local/sbin",
                                                   "/usr/games",      "/usr/local/games"};
  const std::filesystem::path dir(program_dir);
  for (const char* system_dir : kSystemProgramDirs) {
    if (SameDirectory(dir, system_dir)) return true;
  }
  return false;
}

}  // namespace tvu
