#pragma once
// Where `convert`, `upload` and `station` write the files converted from the input (.BIN, .TVU).
// Beside the input, as the window always did, unless -o/--output-dir names a directory, or the
// input's folder cannot take them: a folder the user cannot write in, or one of the installed
// program's own (anything under /usr, or under the data directory the build installs to), where
// a package's files are and where root may write but nothing of a run may stay. Those files then
// go to the data directory (~/.local/share/tvuflash for an installed program). The -o folder is
// held to the data directory's rule and more (CheckOutputFolder in base/own_file.h): not another
// user's, not a link of another user's, below no folder another user could change, and no other
// user may write in it, sticky or not.
#include <string>

namespace tvu {

struct OutputDirChoice {
  std::string dir;     // ends in the directory separator; empty: beside the input
  std::string reason;  // why the input's folder was not used (empty when it was, or -o was given)
  std::string error;   // -o names no directory that can be made, or one another user controls
};

// True when `folder` is the installed program's or the system's (/usr, the install data directory).
bool InstalledTreeFolder(const std::string& folder);

// For the input `input` (an absolute path), the -o directory `option` (empty when not given) and
// the run's data directory `data_dir`.
OutputDirChoice ChooseOutputDir(const std::string& input, const std::string& option, const std::string& data_dir);

// The same for a command's input and options (-o, --data-dir); a .tvu input is sent as it is and
// has no converted files (an empty choice).
struct CommonOptions;
OutputDirChoice ChooseOutputDirFor(const std::string& input, const CommonOptions& common);

// "Converted files go to DIR: REASON" when the input's folder is not used for want of a better
// place; empty otherwise.
std::string OutputDirLine(const OutputDirChoice& choice);

}  // namespace tvu
