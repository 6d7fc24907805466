/*
 * Decides from the directory's place whether the program is installed: the build's install
 * directory must match exactly, the program folders also match at any depth below.
 */
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <system_error>

#include "app/installed_program.h"
#include "base/platform_paths.h"
#include "base/utf8_path.h"
#include "tvu_build_info.h"

namespace tvu {
namespace {

bool Under(const std::filesystem::path& dir, const char* root_var) {
  const std::string root = EnvironmentText(root_var);
  // An empty root has no components that could differ, so any directory would pass as under it.
  if (root.empty()) return false;
  std::error_code ec;
  const auto d = std::filesystem::weakly_canonical(dir, ec);
  const auto r = std::filesystem::weakly_canonical(Utf8Path(root), ec);
  // Whole components are compared: "C:\Program Files\X" uses up the root "C:\Program Files",
  // "C:\Program Files2" does not.
  const auto [end, _] = std::mismatch(r.begin(), r.end(), d.begin(), d.end());
  return end == r.end();
}

}  // namespace

// A program under %ProgramFiles% (or the 32-bit one) or in the build's install directory.
bool IsInstalledProgramDir(const std::string& program_dir) {
  if (program_dir.empty()) return false;
  const std::filesystem::path dir = Utf8Path(program_dir);
  std::error_code ec;
  if (std::filesystem::equivalent(dir, kInstallBinDir, ec)) return true;
  return Under(dir, "ProgramFiles") || Under(dir, "ProgramFiles(x86)");
}

}  // namespace tvu
