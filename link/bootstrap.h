#pragma once
// Bootstrap lines and loaders: what goes to the C161's bootstrap loader and to the two loaders
// it runs is held as hexadecimal digit pairs (LoaderText) and put on the line as raw bytes. The
// boot block image is sent one Intel HEX line at a time in Loader 2's record format; each
// record is answered with the two's complement of the sum of its bytes.
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "link/line.h"

namespace tvu {

// Sends each pair of hexadecimal digits of `hex` as one byte (either case; a last unpaired
// digit is ignored). RxText is emptied first and the text logged with "[out]". An empty text
// sends, logs and clears nothing. A pair that is not hexadecimal throws InputError; the bytes
// before it have gone out.
void SendHexText(Line& c, std::string_view hex);

// Takes the next of the boot block image's `lines` (LineNumber and MemoLineIndex one up), puts
// its bytes in Loader 2's format into LoaderText and returns the answer the loader must give
// for it. The end-of-file line sets HexEndSeen; once it is set no further line is taken and
// LineCheckChar is returned unchanged.
std::uint8_t NextBootLine(Line& c, const std::vector<std::string>& lines);

}  // namespace tvu
