#pragma once
// Where the program-directory files live (commsUP.txt, Capture.txt, the factory's reserved files).
#include <string>

namespace tvu {

// `override_dir` (from --data-dir) or $TVUFLASH_DATA_DIR if given, else the program's own
// directory when the program is not installed (app/installed_program.h) and the directory is
// writable (a portable program), else the per-user data directory, which is created. A relative directory is taken against the directory the program was started in.
// The result ends in the directory separator.
std::string ResolveDataDir(const std::string& override_dir, const std::string& program_dir);

// The running program file's full path (argv[0] made absolute where the system cannot tell).
std::string ProgramFilePath(const char* argv0);

// Directory part of a program file's path, up to and including its last separator.
std::string DirectoryPart(const std::string& path);

}  // namespace tvu
