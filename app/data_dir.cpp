#include "app/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/file_error.h"
#include "app/installed_program.h"
#include "base/platform_paths.h"
#include "base/utf8_path.h"

namespace tvu {
namespace {

std::string WithSeparator(std::string d) {
  // The system's own separator: a Windows path does not end in "\TVUflash/".
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (d.empty()) return std::string(".") + kSeparator;
  if (d.back() != '/' && d.back() != '\\') d += kSeparator;
  return d;
}

}  // namespace

std::string ProgramFilePath(const char* argv0) {
  if (std::string p = RunningProgramPath(); !p.empty()) return p;
  std::error_code ec;
  return Utf8String(std::filesystem::absolute(Utf8Path(argv0 != nullptr ? argv0 : ""), ec));
}

std::string DirectoryPart(const std::string& path) {
  const auto pos = path.find_last_of("/\\:");
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ResolveDataDir(const std::string& override_dir, const std::string& program_dir) {
  // The file chooser changes the working directory, so a relative directory is taken against
  // the one the program was started in, whenever it is looked at.
  if (!override_dir.empty()) return WithSeparator(FromStartDirectory(override_dir));
  if (const std::string env = EnvironmentText("TVUFLASH_DATA_DIR"); !env.empty()) {
    return WithSeparator(FromStartDirectory(env));
  }
  // A portable program keeps its files beside itself; an installed one never writes into the
  // system's program directory, even when it may (run as root).
  if (!program_dir.empty() && !IsInstalledProgramDir(program_dir) && DirectoryWritable(program_dir)) {
    return WithSeparator(program_dir);
  }
  const std::string user = UserDataDirectory();
  EnsureDirectory(user);
  return WithSeparator(user);
}

}  // namespace tvu
