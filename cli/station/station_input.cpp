#include "cli/station/station_input.h"

#include "cli/operator_session.h"
#include "cli/output_dir.h"
#include "engine/convert_input.h"
#include "record/input_digest.h"

namespace tvu {

StationInput PrepareStationInput(const std::string& input, const CommonOptions& common, int baud) {
  StationInput result;
  // The window's file chooser makes its own directory the current one as the form is made: a
  // relative name is resolved first.
  const std::string path = AbsolutePath(input);
  // The conversion's own reads of the input give its SHA-256: a big input is read once.
  const OutputDirChoice output = ChooseOutputDirFor(path, common);
  if (!output.error.empty()) {
    result.error = output.error;
    return result;
  }
  result.output_line = OutputDirLine(output);
  InputDigest digest(path);
  const ConversionResult converted =
      ConvertInput(path, static_cast<unsigned>(baud), common.fast_transfer, output.dir);
  if (converted.ready()) {
    result.block_file = AbsolutePath(converted.block_file);
    result.blocks = converted.blocks;
    result.checksum = converted.checksum;
    result.input_sha256 = digest.Digest();
  } else {
    result.error = converted.message;
  }
  return result;
}

}  // namespace tvu
