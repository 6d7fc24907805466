// The unit's application: remote-control commands at 9600 baud.
#include <string>

#include "sim/unit_block.h"
#include "sim/virtual_unit.h"

namespace tvu::sim {
namespace {

// Bounds what noise without a carriage return can pile up in app_line_.
constexpr std::size_t kLineMax = 255;

}  // namespace

void VirtualUnit::ApplicationByte(std::uint8_t value, bool /*garbled*/) {
  if (options_.silent_application) return;
  // Line feeds are skipped, so CR and CR LF both end a command once.
  if (value == '\n') return;
  if (value == '<') app_line_.clear();  // a frame starts here, whatever came before it
  if (value != '\r') {
    app_line_.push_back(static_cast<char>(value));
    // The 256th character empties the buffer, itself included; collecting then starts afresh.
    if (app_line_.size() > kLineMax) app_line_.clear();
    return;
  }
  std::string line;
  // The swap leaves app_line_ empty for the next command.
  line.swap(app_line_);
  ApplicationLine(line);
}

void VirtualUnit::ApplicationLine(const std::string& line) {
  // The match is exact; any other line, an empty one included, gets no answer.
  if (line == "<0000/SWR?") {
    ++stats_.swr_queries;
    Event("SWR? -> " + options_.software_version);
    Send(">0000/SWR=" + options_.software_version + "\r\n");
  } else if (line == "<0000/FCS?") {
    ++stats_.fcs_queries;
    std::uint16_t boot = options_.boot_checksum;
    // Once a boot image has been stored, its byte sum modulo 65536 replaces the configured
    // checksum.
    if (!boot_image_.empty()) {
      unsigned sum = 0;
      for (const auto& [address, byte] : boot_image_) sum += byte;
      boot = static_cast<std::uint16_t>(sum & 0xFFFFu);
    }
    std::uint16_t main = FlashChecksum();
    if (options_.wrong_flash_checksum) main = static_cast<std::uint16_t>(main + 1);
    const std::string value = "Boot:" + Hex4(boot) + " Main:" + Hex4(main);
    Event("FCS? -> " + value);
    Send(">0000/FCS=" + value + "\r\n");
  }
}

}  // namespace tvu::sim
