#pragma once
// The first look at an input file named on the command line, before the window logic sees it:
// a name that is no readable file gets a message that says why.
#include <string>

namespace tvu {

// Empty when `path` names a regular file this process can open for reading; else the reason,
// ready to follow "error: <path>: ".
std::string InputFileProblem(const std::string& path);

}  // namespace tvu
