#pragma once
// Where the files converted from an input (its .BIN image, its .TVU block file) are written:
// beside the input, as always, or in a directory of their own.
#include <string>

namespace tvu {

// The converted files' name without extension: `input_base` (the input's path without its
// extension) when `output_dir` is empty, else the input's file name inside `output_dir`, which
// ends in the directory separator.
std::string ConvertedBaseName(const std::string& input_base, const std::string& output_dir);

}  // namespace tvu
