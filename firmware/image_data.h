#pragma once
// The unit images as the build embeds them: tables of text lines written by tvu_embed_images from the
// image directory. Only unit_images.cpp reads these.
#include <cstddef>

namespace tvu::firmware::data {

struct TextLine {
  const char* text;
  std::size_t size;
};

struct TextList {
  const TextLine* lines;  // `count` lines, then one {nullptr, 0}
  std::size_t count;
};

extern const TextList kBootBlock;
extern const TextList kFlashCodeModem;
extern const TextList kFlashCodeConverter;
extern const TextList kLoader1;  // one line
extern const TextList kLoader2;  // three lines
extern const TextList kCable;
// Whether any unit-side image is one of the stand-ins of firmware/standin/.
extern const bool kStandInImages;

}  // namespace tvu::firmware::data
