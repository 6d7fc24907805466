#pragma once
// A file name kept whole. The 255-character rule is for the system's texts; a path is never
// cut, so that a long path names the file the operator chose and no other.
#include <string>

#include "base/short_text.h"

namespace tvu {

using PathText = LimitedText<std::string::npos>;

}  // namespace tvu
