/*
 * Builds the image in memory, feeds it records from a file or from a list of lines, and brings the
 * image file up to date. The conversion object carries the state between these steps: its end mark
 * stops the feeding, and its page marks tell the storing step what to write. An image made
 * unfilled needs the same fill object at conversion and at storing, since that alone knows which
 * bytes hold values.
 */
#include "image/hex_image.h"

#include <algorithm>

#include "base/block_layout.h"
#include "base/file_error.h"
#include "base/line_reader.h"

namespace tvu {

ImageBytes ErasedImage(std::int32_t records) {
  return ImageBytes(static_cast<std::size_t>(records > 0 ? records : 0) * kRecordSize, kErased);
}

ImageBytes UnfilledImage(std::int32_t records, ImageFill& fill, bool few_pages) {
  ImageBytes image(static_cast<std::size_t>(records > 0 ? records : 0) * kRecordSize);  // not written
  // Asked for before anything touches the memory, as the page size matters when a page is first
  // used.
  if (few_pages) PreferSmallPages(image.data(), image.size());
  fill.SetUnfilled(image.size());
  return image;
}

void ConvertHexFile(const std::string& path, HexConversion& conv) {
  LineReader reader(kMaxHexLine);
  reader.Open(path);
  std::string_view line;
  while (!conv.end_seen()) {
    if (!reader.Next(line)) {
      // A file cut short (a copy that stopped, a download that broke off) would give an image
      // with the rest of the flash erased, and a checksum that agrees with it.
      throw InputError(path + ": no end record: the file may be incomplete");
    }
    // Tested before the line is taken, so that the message names the length and not some fault in
    // the record.
    if (reader.too_long()) {
      throw InputError(path + ", line " + std::to_string(reader.line_number()) + ": the line is longer than " +
                       std::to_string(kMaxHexLine) + " characters, not an Intel HEX record");
    }
    conv.TakeLine(line, reader.line_number());
  }
  reader.Close();
}

std::size_t ConvertHexLines(const std::vector<std::string>& lines, HexConversion& conv,
                            const std::function<void(const std::string&)>& on_line) {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < lines.size() && !conv.end_seen(); ++i) {
    if (on_line) on_line(lines[i]);
    // The end record counts as taken: with it on the second of three lines the result is 2. Unlike
    // the file reader, this accepts lines without an end record.
    taken = i + 1;
    conv.TakeLine(lines[i], static_cast<long>(i + 1));
  }
  return taken;
}

void LoadImage(ByteFile& f, ImageBytes& image, std::size_t size) {
  image.assign(size, kErased);
  f.Seek(0);
  std::size_t got = 0;
  while (got < size) {
    // A read may give fewer bytes than asked for, so only a count of 0 ends the loop early.
    const std::size_t n = f.ReadSome(image.data() + got, size - got);
    if (n == 0) break;  // past the end of a short file the flash stays erased
    got += n;
  }
}

void StoreImage(ByteFile& f, const ImageBytes& image, const HexConversion* conv, const ImageFill* fill) {
  if (f.Size() < static_cast<std::int64_t>(image.size())) {
    f.Seek(0);
    if (fill == nullptr) {
      f.Write(image.data(), image.size());
      return;
    }
    // The file position is set once, so the runs have to follow one another from 0 without gaps.
    fill->ForEachRun(image.size(), [&](std::size_t begin, std::size_t end, bool filled) {
      if (filled) {
        f.Write(image.data() + begin, end - begin);
        return;
      }
      // Unfilled memory has no defined content and is not read; this block stands in for it. A run
      // of 100 KiB is written as 64 and then 36.
      static const std::vector<std::uint8_t> erased(std::size_t{64} << 10, kErased);
      for (std::size_t at = begin; at < end; at += erased.size()) f.Write(erased.data(), std::min(erased.size(), end - at));
    });
    return;
  }
  if (conv == nullptr) return;
  conv->ForEachDirtyRun([&](std::size_t begin, std::size_t end) {
    f.Seek(static_cast<std::int64_t>(begin));
    f.Write(image.data() + begin, end - begin);
  });
}

}  // namespace tvu
