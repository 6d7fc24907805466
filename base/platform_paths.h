#pragma once
// Per-user directories of the program on this platform, and the directory the program was
// started in. Standard library only; the platform halves live in platform_paths_posix.cpp and
// platform_paths_win.cpp.
#include <string>

namespace tvu {

// The per-user settings directory: $XDG_CONFIG_HOME/tvuflash, else ~/.config/tvuflash;
// %APPDATA%\TVUflash on Windows. Empty without a usable home: there are then no settings (the
// directory the program was started in may be anyone's). Not created here (see EnsureDirectory).
std::string SettingsDirectory();

// The per-user data directory: $XDG_DATA_HOME/tvuflash, else ~/.local/share/tvuflash;
// %LOCALAPPDATA%\TVUflash on Windows. Without a usable home, the start directory. Not created
// here.
std::string UserDataDirectory();

// The user's home directory when it is usable (names an existing directory): $HOME, else the
// account's entry; %USERPROFILE% on Windows. A home that is missing or unusable (a service
// account's "/nonexistent") gives the start directory instead, so that nothing aborts on it.
std::string HomeDirectory();

// The working directory the program was started in, as an absolute path. The file chooser
// changes the working directory, so relative names given at start-up are taken against this.
std::string StartDirectory();

// `path` made absolute against the start directory; an absolute or empty path is returned as is.
std::string FromStartDirectory(const std::string& path);

// Creates the directory and its missing parents. True when it exists as a directory afterwards.
bool EnsureDirectory(const std::string& path);

// The file of the running program as the system knows it; empty when it cannot say.
std::string RunningProgramPath();

// True when the user may create files in the directory `path` (on Windows found out by creating
// one: a directory's attributes do not tell).
bool DirectoryWritable(const std::string& path);

// The environment variable's value as UTF-8 text; empty when it is not set. (On Windows the
// narrow getenv gives it in the code page.)
std::string EnvironmentText(const char* name);

// True when `path` names an existing directory.
bool UsableDirectory(const std::string& path);

}  // namespace tvu
