#include "cli/station/station_input.h"

#include "cli/operator_session.h"
#include "engine/convert_input.h"

namespace tvu {

StationInput PrepareStationInput(const std::string& input, const CommonOptions& common, int baud) {
  StationInput result;
  // The window's file chooser makes its own directory the current one as the form is made: a
  // relative name is resolved first.
  const std::string path = AbsolutePath(input);
  const ConversionResult converted = ConvertInput(path, static_cast<unsigned>(baud), common.fast_transfer);
  if (converted.ready()) {
    result.block_file = AbsolutePath(converted.block_file);
    result.blocks = converted.blocks;
    result.checksum = converted.checksum;
  } else {
    result.error = converted.message;
  }
  return result;
}

}  // namespace tvu
