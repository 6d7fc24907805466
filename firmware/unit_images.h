#pragma once
// The unit-side code and texts the program carries: the boot block image, the two flash code images,
// the bootstrap loaders and the cable description. The lines are those of the image files the program
// was built from, unchanged and in order.
#include <array>
#include <string>
#include <vector>

namespace tvu::firmware {

const std::vector<std::string>& BootBlockLines();           // MemoBoot, in order
const std::vector<std::string>& FlashCodeModemLines();      // MemoFlshCode
const std::vector<std::string>& FlashCodeConverterLines();  // MemoConvFlash
const std::string& Loader1Hex();                            // 64 hex digits
const std::array<std::string, 3>& Loader2Pieces();          // 112, 112, 120 hex digits
const std::vector<std::string>& CableLines();               // 11 lines of MemoCable

}  // namespace tvu::firmware
