#include "cli/output_dir.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/data_dir.h"
#include "base/file_error.h"
#include "base/own_file.h"
#include "base/platform_paths.h"
#include "cli/commands.h"
#include "engine/converted_files.h"
#include "image/file_names.h"
#include "image/input_file.h"
#include "base/utf8_path.h"
#include "tvu_build_info.h"

namespace tvu {
namespace {

std::string WithSeparator(std::string d) {
  // The system's own separator, so that a Windows path reads "Out\fw.BIN", not "Out/fw.BIN".
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (!d.empty() && d.back() != '/' && d.back() != '\\') d += kSeparator;
  return d;
}

// `path` lies in `tree` (or is it), both taken with their links followed.
bool Within(const std::filesystem::path& path, const std::string& tree) {
  if (tree.empty()) return false;
  std::error_code ec;
  std::filesystem::path root = std::filesystem::weakly_canonical(Utf8Path(tree), ec);
  if (ec) root = Utf8Path(tree);
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// A converted file that is there already must be one the run can write over: not a directory,
// not a file the user may not write. Empty when it can be written, else why not.
std::string UnwritableOutput(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(Utf8Path(path), ec);
  if (ec || !std::filesystem::exists(status)) return {};
  if (std::filesystem::is_directory(status)) return path + ": the converted file cannot be written: a directory is there";
  std::fstream f(Utf8Path(path), std::ios::in | std::ios::out | std::ios::binary);
  if (!f.is_open()) return path + ": the converted file cannot be written over";
  return {};
}

// Why the -o folder is refused (CheckOutputFolder in base/own_file.h): another user's, a link of
// another user's, one others may write in, or one below such a folder. Empty when it is taken.
std::string ForeignOutputFolder(const std::string& dir) {
  try {
    CheckOutputFolder(dir);
  } catch (const FileError& e) {
    return std::string(e.what()) + " (--output-dir)";
  }
  return {};
}

}  // namespace

bool InstalledTreeFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::weakly_canonical(Utf8Path(folder), ec);
  if (ec) dir = Utf8Path(folder);
  return Within(dir, "/usr") || Within(dir, kInstallDataDir);
}

OutputDirChoice ChooseOutputDir(const std::string& input, const std::string& option, const std::string& data_dir) {
  OutputDirChoice c;
  if (!option.empty()) {
    const std::string dir = FromStartDirectory(option);
    if (std::string why = ForeignOutputFolder(dir); !why.empty()) {
      c.error = why;
    } else if (!EnsureDirectory(dir)) {
      c.error = "--output-dir " + option + ": no directory there, and none can be made";
    } else if (!DirectoryWritable(dir)) {
      c.error = "--output-dir " + option + ": the directory cannot be written";
    } else if (std::string made = ForeignOutputFolder(dir); !made.empty()) {
      c.error = made;  // put in its place while it was being made
    } else {
      c.dir = WithSeparator(dir);
    }
    return c;
  }
  const std::filesystem::path parent = Utf8Path(input).parent_path();
  const std::string folder = parent.empty() ? StartDirectory() : Utf8String(parent);
  if (InstalledTreeFolder(folder)) {
    c.reason = folder + " belongs to the installed program";
  } else if (!DirectoryWritable(folder)) {
    c.reason = folder + " cannot be written";
  } else {
    return c;
  }
  c.dir = WithSeparator(data_dir);
  return c;
}

OutputDirChoice ChooseOutputDirFor(const std::string& input, const CommonOptions& common) {
  const InputKind kind = ClassifyInput(SplitInputFileName(input).ext);
  if (kind != InputKind::IntelHex && kind != InputKind::BinaryImage) return {};
  OutputDirChoice c =
      ChooseOutputDir(input, common.output_dir, ResolveDataDir(common.data_dir, DirectoryPart(common.program_path)));
  if (!c.error.empty()) return c;
  // Found now, before the port is opened: an output that cannot be written refuses the run.
  if (!c.dir.empty() && !DirectoryWritable(c.dir)) {
    c.error = c.dir + ": the converted files cannot be written there";
    return c;
  }
  const std::string base = ConvertedBaseName(SplitInputFileName(input).base, c.dir);
  for (const char* ext : {".BIN", ".TVU"}) {
    if (kind == InputKind::BinaryImage && std::string(ext) == ".BIN") continue;  // the input itself
    if (std::string why = UnwritableOutput(base + ext); !why.empty()) {
      c.error = why;
      return c;
    }
  }
  return c;
}

std::string OutputDirLine(const OutputDirChoice& choice) {
  if (choice.reason.empty()) return {};
  return "Converted files go to " + choice.dir + " (" + choice.reason + ")";
}

}  // namespace tvu
