/*
 * Swaps an input's folder for the output one: in/app with out/ gives out/app, still without
 * extension.
 */
#include "engine/converted_files.h"

namespace tvu {

std::string ConvertedBaseName(const std::string& input_base, const std::string& output_dir) {
  if (output_dir.empty()) return input_base;
  const auto cut = input_base.find_last_of("/\\:");
  return output_dir + (cut == std::string::npos ? input_base : input_base.substr(cut + 1));
}

}  // namespace tvu
