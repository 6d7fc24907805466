/*
 * Turns the inspection of a block file into one refusal text, where an empty text lets the caller
 * go on.
 */
#include "cli/block_file_input.h"

#include <exception>

#include "image/block_file.h"
#include "image/block_file_check.h"
#include "image/file_names.h"
#include "image/input_file.h"

namespace tvu {

std::string BlockFileInputRefusal(const std::string& path) {
  if (ClassifyInput(SplitInputFileName(path).ext) != InputKind::BlockFile) return {};
  try {
    const BlockFileReport report = InspectBlockFile(path);
    if (!report.sound) return BlockFileRefusal(path, report);
    // Asked only of a sound file: a damaged one gets its own reason first.
    if (report.blocks == 0) return NothingToUploadText(path);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace tvu
