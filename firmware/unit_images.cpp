#include "firmware/unit_images.h"

#include "firmware/image_data.h"

namespace tvu::firmware {
namespace {

std::vector<std::string> Lines(const data::TextList& list) {
  std::vector<std::string> out;
  out.reserve(list.count);
  for (std::size_t i = 0; i < list.count; ++i) out.emplace_back(list.lines[i].text, list.lines[i].size);
  return out;
}

}  // namespace

const std::vector<std::string>& BootBlockLines() {
  static const std::vector<std::string> lines = Lines(data::kBootBlock);
  return lines;
}

const std::vector<std::string>& FlashCodeModemLines() {
  static const std::vector<std::string> lines = Lines(data::kFlashCodeModem);
  return lines;
}

const std::vector<std::string>& FlashCodeConverterLines() {
  static const std::vector<std::string> lines = Lines(data::kFlashCodeConverter);
  return lines;
}

// The build refuses a loader file that is not one line of 32 bytes (Loader 1) or three lines of 56, 56
// and 60 bytes (Loader 2), so the lines are there.
const std::string& Loader1Hex() {
  static const std::string text = Lines(data::kLoader1).at(0);
  return text;
}

const std::array<std::string, 3>& Loader2Pieces() {
  static const std::array<std::string, 3> pieces = [] {
    const auto lines = Lines(data::kLoader2);
    return std::array<std::string, 3>{lines.at(0), lines.at(1), lines.at(2)};
  }();
  return pieces;
}

const std::vector<std::string>& CableLines() {
  static const std::vector<std::string> lines = Lines(data::kCable);
  return lines;
}

}  // namespace tvu::firmware
