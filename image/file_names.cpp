/*
 * Splits a path at the last dot of its file name, leaving the directory in the base.
 */
#include "image/file_names.h"

namespace tvu {

InputFileParts SplitInputFileName(std::string_view name) {
  const std::size_t sep = name.find_last_of("/\\:");
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  const std::size_t dot = name.rfind('.');
  InputFileParts p;
  // In "fw.v2/main" the dot (2) precedes name_start (6): no extension.
  if (dot == std::string_view::npos || dot < name_start) {
    p.base = std::string(name);
    return p;
  }
  p.base = std::string(name.substr(0, dot));
  for (char ch : name.substr(dot + 1, 3)) {
    p.ext += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return p;
}

}  // namespace tvu
