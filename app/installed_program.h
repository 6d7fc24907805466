#pragma once
// Whether the running program is an installed one. An installed program keeps its files in the
// per-user data directory even when its own directory is writable (root running /usr/bin/tvuflash):
// only a program that is not installed (a build tree, a folder the user unpacked) is portable.
#include <string>

namespace tvu {

// True when `program_dir` is the directory the build installs the programs in
// (CMAKE_INSTALL_FULL_BINDIR) or one of the system's own program directories (/usr/bin,
// /usr/local/bin and the like; %ProgramFiles% on Windows). Symbolic links are followed, so /bin
// on a merged-/usr system counts as /usr/bin.
bool IsInstalledProgramDir(const std::string& program_dir);

}  // namespace tvu
