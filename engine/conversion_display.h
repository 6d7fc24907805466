#pragma once
// What the operator reads while an input is converted, told in one place: the window's
// conversion states and the conversion without a window tell a display the same lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "session/run_display.h"

namespace tvu {

// A HEX input is taken: the image it fills is emptied first.
void ShowPreparingHex(RunDisplay& d, std::string_view image_file);
// An image input of `size` bytes is taken.
void ShowPreparingImage(RunDisplay& d, std::int64_t size);
// The HEX records go into the image; the image goes into blocks.
void ShowHexToImage(RunDisplay& d);
void ShowImageToBlocks(RunDisplay& d);
// The block file is made, with its checksum.
void ShowConverted(RunDisplay& d, std::string_view checksum);
// The block file's size, for an upload at `baud` with fast transfer or not.
void ShowUploadSize(RunDisplay& d, std::int32_t blocks, unsigned baud, bool fast);
// The input's extension is none that is converted.
void ShowUnknownExtension(RunDisplay& d, std::string_view ext);
std::string UnknownExtensionText(std::string_view ext);

}  // namespace tvu
