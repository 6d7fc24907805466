#pragma once
// What a run waits for from the unit, by name: the front ends and the records go by the name,
// and the text is the one the capture log, the panels and the time-out reports have always said.
#include <cstdint>
#include <string_view>

namespace tvu {

enum class Wait : std::uint8_t {
  None,
  Ready,         // the boot block's "READY" after "U"
  Erasing,       // "ERASING" after "GO"
  EraseEnd,      // "ERASE COMPLETE", or an erase error's line
  ErrorBlock,    // the block line of an erase error
  BlockRequest,  // the boot block asking for the next block or the same again
  ThankYou,      // "THANK YOU" after "UPLOAD DONE"
  Version,       // the application's "SWR=" reply
  Checksum,      // the application's "FCS" reply
  ChipAnswer,    // the C161's identification after the zero byte
  Loader1,       // the first loader's acknowledgement
  Loader2,       // the second loader's acknowledgement
  BootLine,      // a boot block line's check character
};

// "waiting for response", "waiting for SEND BLOCK message", ...; empty for None.
std::string_view WaitText(Wait wait);

}  // namespace tvu
