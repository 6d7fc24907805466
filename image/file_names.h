#pragma once
// How the names of the converted files follow from the chosen input file's name.
#include <string>
#include <string_view>

namespace tvu {

struct InputFileParts {
  std::string ext;   // the at most three characters after the last dot of the file name, upper case
  std::string base;  // everything before that dot (the whole name when there is none)
};

// The file name part is what follows the last '/', '\\' or ':', so a dot in a directory name
// does not count. A bare name stays bare: the converted files land in the current directory.
InputFileParts SplitInputFileName(std::string_view name);

}  // namespace tvu
