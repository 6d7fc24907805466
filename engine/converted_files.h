#pragma once
// Where the files converted from an input (its .BIN image, its .TVU block file) are written:
// beside the input, as always, or in a directory of their own.
#include <string>

#include "image/input_file.h"
#include "session/run_vars.h"

namespace tvu {

// The converted files' name without extension: `input_base` (the input's path without its
// extension) when `output_dir` is empty, else the input's file name inside `output_dir`, which
// ends in the directory separator.
std::string ConvertedBaseName(const std::string& input_base, const std::string& output_dir);

// The chosen input (InputFileName) split into its base and extension, its kind by the extension,
// and the files its conversion reads and writes named: a HEX file is converted into an image and
// a block file, an image into a block file, a block file is uploaded as it is. Nothing is opened.
// The window's preparation and the conversion without a window share this step.
InputKind NameConversion(RunVars& v);

}  // namespace tvu
