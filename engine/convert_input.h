#pragma once
// An input file converted into its upload block file as the window converts it (the same
// steps, the same checks, the same files), without a window or a port: for the commands and
// the station that need the result, not the panel.
#include <cstdint>
#include <functional>
#include <string>

#include "session/run_display.h"
#include "session/run_outcome.h"

namespace tvu {

struct ConversionResult {
  // Completed: a block file is ready to upload. Refused: the input is unfit (nothing of it is
  // left behind). Error: a file could not be read or written.
  RunEnd end = RunEnd::None;
  std::string message;     // what was wrong, naming the file (empty when ready)
  std::string block_file;  // the upload block file (the input itself for a .tvu)
  std::string image_file;  // the binary image written for an Intel HEX input (else empty)
  std::int32_t blocks = 0;
  std::string checksum;    // the block file's trailer: four hexadecimal digits
  std::string estimate;    // the window's estimate of the upload at the rate: " about 2 minutes"

  bool ready() const { return end == RunEnd::Completed; }
};

// Who follows a conversion: `display` is told the lines the window shows at each step (none: nobody
// is), and `step_done` is called after each step, where the window would draw.
struct ConversionView {
  RunDisplay* display = nullptr;
  std::function<void()> step_done;
};

// Converts `path` (.h86/.mcs, .bin or .tvu) for an upload at `baud`; `fast_transfer` chooses the
// estimate of the fast transfer. The converted files go beside the input, or into `output_dir`
// (ending in the separator) when it is given. A refusal or error is not shown on the display: it
// is the result's message.
ConversionResult ConvertInput(const std::string& path, unsigned baud, bool fast_transfer = false,
                              const std::string& output_dir = {}, const ConversionView& view = {});

}  // namespace tvu
