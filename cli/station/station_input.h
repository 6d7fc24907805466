#pragma once
// The station's input is converted once, as the window converts it, into the upload block file
// that every port then sends (a .tvu input is used as it is).
#include <cstdint>
#include <string>

#include "cli/commands.h"

namespace tvu {

struct StationInput {
  std::string block_file;  // the upload block file's full path; empty when the input was refused
  std::int32_t blocks = 0;
  std::string checksum;    // the file's checksum, four hexadecimal digits
  std::string input_sha256;  // the input's SHA-256, taken as the conversion read it
  std::string error;       // why the input cannot be used
  std::string output_line;  // where the converted files went, when not beside the input
};

// Throws FileError when the input cannot be read for its SHA-256.
StationInput PrepareStationInput(const std::string& input, const CommonOptions& common, int baud);

}  // namespace tvu
