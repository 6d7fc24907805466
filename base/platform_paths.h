#pragma once
// Per-user directories of the program on this platform. Standard library only.
#include <string>

namespace tvu {

// The per-user settings directory: $XDG_CONFIG_HOME/tvuflash, else ~/.config/tvuflash;
// %APPDATA%\TVUflash on Windows. Not created here (see EnsureDirectory).
std::string SettingsDirectory();

// The per-user data directory: $XDG_DATA_HOME/tvuflash, else ~/.local/share/tvuflash;
// %LOCALAPPDATA%\TVUflash on Windows. Not created here.
std::string UserDataDirectory();

// Creates the directory and its missing parents. True when it exists as a directory afterwards.
bool EnsureDirectory(const std::string& path);

}  // namespace tvu
