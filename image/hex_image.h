#pragma once
// Intel HEX to binary image: the records of a HEX file (or of lines held in memory) are written
// into an image held in memory, erased beforehand (0xFF); the image file is then brought up to
// the image in as few writes as the changed pages allow.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_file.h"
#include "base/image_fill.h"
#include "base/image_memory.h"
#include "image/hex_conversion.h"

namespace tvu {

// The longest line a HEX file may hold. The longest record (255 data bytes) has 521 characters;
// anything far longer is not Intel HEX, and is refused wherever it stands in the file.
inline constexpr std::size_t kMaxHexLine = 4096;

// An erased image of `records` 128-byte records.
ImageBytes ErasedImage(std::int32_t records);
// The same, none of it in memory yet: `fill` says so, and the pages are filled as data lands
// (HexConversion with fill). `few_pages`: the input can only touch a few of them, which small
// pages then serve without zeroing a large one.
ImageBytes UnfilledImage(std::int32_t records, ImageFill& fill, bool few_pages);

// Reads the Intel HEX file `path` into `conv` up to its end record. Throws InputError for a line
// that is not a sound record (as HexConversion::TakeLine), for a line longer than kMaxHexLine,
// and for a file that ends without an end record ("<path>: no end record: the file may be
// incomplete"); FileError when the file cannot be read.
void ConvertHexFile(const std::string& path, HexConversion& conv);

// Takes `lines` into `conv` up to the end record or the last line. `on_line` is called with each
// line before it is taken (the caller decides whether and how to log it). Returns how many lines
// were taken.
std::size_t ConvertHexLines(const std::vector<std::string>& lines, HexConversion& conv,
                            const std::function<void(const std::string&)>& on_line);

// `size` bytes of the file f from its start; past the end of a shorter file the flash is erased.
void LoadImage(ByteFile& f, ImageBytes& image, std::size_t size);

// Brings the image file f up to `image`: the whole image when the file is shorter (the first
// time), else only the pages `conv` changed (none when conv is null). With `fill`, the pages it
// has not filled are written as erased.
void StoreImage(ByteFile& f, const ImageBytes& image, const HexConversion* conv, const ImageFill* fill = nullptr);

}  // namespace tvu
