#pragma once
// The data-files directory file "TVUflash.set": one line (the path + CR LF) naming the directory
// from which the operator last chose an input file, so that the file chooser opens there again.
//
// On Windows the old drive rule holds: only a directory on drive C is remembered, written in upper
// case, and anything else stands as the root of drive C. Elsewhere there are no drives: any
// existing directory is remembered as it is, and the default is the user's home directory.
#include <string>

namespace tvu {

inline constexpr const char* kDataFilesDirFileName = "TVUflash.set";

// The file's path inside `settings_dir`; an empty `settings_dir` means the per-user settings
// directory. Empty when there is none (no usable home): nothing is then read or written.
std::string DataFilesDirFile(const std::string& settings_dir);

// Where the chooser opens when nothing usable is remembered: the home directory ("C:\" on Windows).
std::string DefaultDataFilesDir();

// The remembered directory, or the default when the file is missing, its first line is empty,
// names no existing directory (or, on Windows, one off drive C), or is longer than a short text.
// Only the first line counts. Throws FileError when the file exists but cannot be read.
std::string ReadDataFilesDirFile(const std::string& file);

// The line that remembers `directory`: the directory itself, upper-cased on Windows; the default
// when it cannot be remembered (off drive C on Windows; longer than a short text or holding a
// line break, which the one-line file could not give back).
std::string DirectoryToRemember(const std::string& directory);

// Creates (or truncates) the file, creating its directory when missing, and writes
// DirectoryToRemember(directory) as its one line. Throws FileError on any failure.
void WriteDataFilesDirFile(const std::string& file, const std::string& directory);

}  // namespace tvu
