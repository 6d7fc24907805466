/*
 * Turns a flash image into upload blocks and a closing checksum, in one pass over its records.
 * Erased records yield no block but still count in the image checksum. Finished blocks collect in
 * a buffer that goes to the caller's function whenever it is full, and once more at the end with
 * the trailer. Writing to a file is the same pass with the file as receiver.
 */
#include "image/block_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/hex_text.h"

namespace tvu {
namespace {

// 69 KB a write: from the usual heap (no mapping of its own to fault in and give back) and held
// in the processor's cache, yet large enough for the early write-back of the file seam.
constexpr std::size_t kBlocksPerWrite = 512;

// The AND of all 8-byte words stays all ones only if every byte is 0xFF; memcpy lets the record
// start at any alignment.
bool Erased(const std::uint8_t* record) {
  std::uint64_t all = ~std::uint64_t{0};
  for (int i = 0; i < kRecordSize; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, record + i, 8);
    all &= w;
  }
  return all == ~std::uint64_t{0};
}

}  // namespace

BlockBuildResult BuildBlocks(std::span<const std::uint8_t> image,
                             const std::function<void(const std::uint8_t*, std::size_t)>& out,
                             const ImageFill* fill) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  static constexpr std::size_t kRecordsPerPage = ImageFill::kPage / kRecordSize;
  static_assert(ImageFill::kPage % kRecordSize == 0);
  BlockBuildResult r;
  std::vector<std::uint8_t> pending;
  pending.reserve(kBlocksPerWrite * kBlockSize);
  std::uint32_t image_sum = 0;
  const std::size_t records = image.size() / kRecordSize;
  const auto erased_page = [&](std::size_t record) {
    return fill != nullptr && !fill->Filled(record / kRecordsPerPage);
  };
  // The test runs only on a page's first record. The skip stops at that page's last record, since
  // the loop's own ++i steps on to the next page; min covers an image ending inside a page.
  for (std::size_t i = 0; i < records; ++i) {
    // A page never filled is erased: its records are counted, not looked at.
    if (i % kRecordsPerPage == 0 && erased_page(i)) {
      const std::size_t n = std::min(kRecordsPerPage, records - i);
      image_sum += static_cast<std::uint32_t>(0xFFu * kRecordSize * n);
      i += n - 1;
      continue;
    }
    const std::uint8_t* rec = image.data() + i * kRecordSize;
    if (Erased(rec)) {
      // 255 × 128 = 32640 for each erased record. The 32-bit sum may wrap without harm, as only
      // its low 16 bits are kept.
      image_sum += 0xFFu * kRecordSize;
      continue;
    }
    const std::size_t at = pending.size();
    pending.resize(at + kBlockSize);
    std::uint8_t* block = pending.data() + at;
    const std::uint32_t address = static_cast<std::uint32_t>(i * kRecordSize);
    unsigned sum = 0;
    // Highest digit first: record 3 is at 384, written "000180". The block checksum adds the
    // character codes, not the digit values, here 297 so far.
    for (std::size_t d = 0; d < kBlockAddressSize; ++d) {
      block[kBlockAddressOffset + d] =
          static_cast<std::uint8_t>(kHexDigits[(address >> (4 * (kBlockAddressSize - 1 - d))) & 0xF]);
      sum += block[kBlockAddressOffset + d];
    }
    unsigned data_sum = 0;
    for (int b = 0; b < kRecordSize; ++b) data_sum += rec[b];
    std::memcpy(block + kBlockDataOffset, rec, kBlockDataSize);
    block[kBlockChecksumOffset] = static_cast<std::uint8_t>(sum + data_sum);
    image_sum += data_sum;
    ++r.blocks;
    // Copied now because the buffer may be emptied just below.
    std::memcpy(r.last_block.data(), block, kBlockSize);
    if (pending.size() >= kBlocksPerWrite * kBlockSize) {
      out(pending.data(), pending.size());
      pending.clear();
    }
  }
  r.checksum = static_cast<std::uint16_t>(image_sum & 0xFFFF);
  const std::string trailer = HexText(r.checksum, kTrailerSize);
  // Added even when there are no blocks, so the receiver is called at least once.
  pending.insert(pending.end(), trailer.begin(), trailer.end());
  out(pending.data(), pending.size());
  // An unfilled page is not read here either; its last record is given as erased bytes.
  if (records > 0 && erased_page(records - 1)) {
    r.last_record.fill(kErased);
  } else if (records > 0) {
    std::memcpy(r.last_record.data(), image.data() + (records - 1) * kRecordSize, kRecordSize);
  }
  return r;
}

BlockBuildResult WriteBlockFile(std::span<const std::uint8_t> image, ByteFile& out, const ImageFill* fill) {
  return BuildBlocks(image, [&out](const std::uint8_t* p, std::size_t n) { out.Write(p, n); }, fill);
}

std::uint8_t BlockChecksum(std::span<const std::uint8_t> first_134) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kBlockChecksumOffset && i < first_134.size(); ++i) sum += first_134[i];
  return static_cast<std::uint8_t>(sum);
}

std::uint8_t CharCode(std::string_view one_char) {
  // The cast keeps codes above 127 positive where char is signed: byte 0xE9 gives 233.
  return one_char.empty() ? 0 : static_cast<std::uint8_t>(one_char[0]);
}

std::string ReadTrailer(ByteFile& f) {
  char t[kTrailerSize];
  f.Read(t, kTrailerSize);
  return std::string(t, kTrailerSize);
}

std::string NothingToUploadText(const std::string& source) {
  return source + ": nothing to upload: no block to send, every record of the image is erased; the unit "
                  "would be erased and left without firmware";
}

}  // namespace tvu
