#include "app/data_files_dir.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "app/data_files_dir_platform.h"
#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/own_file.h"
#include "base/platform_paths.h"
#include "base/short_text.h"
#include "base/text_reader.h"
#include "base/utf8_path.h"

namespace tvu {
namespace {

// A path that the one-line file of short text could not give back unchanged.
bool FitsOneShortLine(const std::string& path) {
  return path.size() <= kShortTextMax && path.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

std::string DataFilesDirFile(const std::string& settings_dir) {
  const std::string dir = settings_dir.empty() ? SettingsDirectory() : settings_dir;
  if (dir.empty()) return {};  // no settings directory: nothing is remembered
  return Utf8String(Utf8Path(dir) / kDataFilesDirFileName);
}

std::string DefaultDataFilesDir() { return platform::DefaultDataFilesDir(); }

std::string ReadDataFilesDirFile(const std::string& file) {
  const std::string fallback = DefaultDataFilesDir();
  if (file.empty() || !FileExists(file)) return fallback;
  try {
    CheckOwnFile(file);  // not a file another user could have put in place
  } catch (const FileError&) {
    return fallback;
  }
  TextReader reader;
  reader.OpenOwn(file);
  std::string line;
  reader.ReadLine(line);  // only the first line counts; an empty file gives an empty line
  reader.Close();
  if (line.empty() || !FitsOneShortLine(line) || !platform::MayOpenRememberedLine(line)) return fallback;
  // The line as read, not upper-cased: it names the directory as the operator's system spells it.
  return DirectoryExists(line) ? line : fallback;
}

std::string DirectoryToRemember(const std::string& directory) {
  if (directory.empty() || !FitsOneShortLine(directory)) return DefaultDataFilesDir();
  return platform::LineToRemember(directory);
}

void WriteDataFilesDirFile(const std::string& file, const std::string& directory) {
  if (file.empty()) return;  // no settings directory
  const std::string parent = Utf8String(Utf8Path(file).parent_path());
  errno = 0;
  if (!parent.empty() && !EnsureDirectory(parent)) ThrowFileError(parent, "cannot create the settings directory");
  const std::string line = DirectoryToRemember(directory) + "\r\n";
  // Whole or not at all, and never through a link in the file's place.
  ByteFile f;
  f.Assign(file);
  f.RewriteOutput();
  f.Write(line.data(), line.size());
  f.Commit();
}

}  // namespace tvu
