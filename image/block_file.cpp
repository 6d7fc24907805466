#include "image/block_file.h"

#include <cstring>
#include <vector>

#include "image/hex_image.h"
#include "image/hex_record.h"
#include "image/image_sizes.h"

namespace tvu {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kBlocksPerWrite = 2048;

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
                             const std::function<void(const std::uint8_t*, std::size_t)>& out) {
  BlockBuildResult r;
  std::vector<std::uint8_t> pending;
  pending.reserve(kBlocksPerWrite * kBlockSize);
  std::uint32_t image_sum = 0;
  const std::size_t records = image.size() / kRecordSize;
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* rec = image.data() + i * kRecordSize;
    if (Erased(rec)) {
      image_sum += 0xFFu * kRecordSize;
      continue;
    }
    const std::size_t at = pending.size();
    pending.resize(at + kBlockSize);
    std::uint8_t* block = pending.data() + at;
    const std::uint32_t address = static_cast<std::uint32_t>(i * kRecordSize);
    unsigned sum = 0;
    for (int d = 0; d < 6; ++d) {
      block[d] = static_cast<std::uint8_t>(kHexDigits[(address >> (4 * (5 - d))) & 0xF]);
      sum += block[d];
    }
    unsigned data_sum = 0;
    for (int b = 0; b < kRecordSize; ++b) data_sum += rec[b];
    std::memcpy(block + 6, rec, kRecordSize);
    block[134] = static_cast<std::uint8_t>(sum + data_sum);
    image_sum += data_sum;
    ++r.blocks;
    std::memcpy(r.last_block.data(), block, kBlockSize);
    if (pending.size() >= kBlocksPerWrite * kBlockSize) {
      out(pending.data(), pending.size());
      pending.clear();
    }
  }
  r.checksum = static_cast<std::uint16_t>(image_sum & 0xFFFF);
  const std::string trailer = HexText(r.checksum, 4);
  pending.insert(pending.end(), trailer.begin(), trailer.end());
  out(pending.data(), pending.size());
  if (records > 0) std::memcpy(r.last_record.data(), image.data() + (records - 1) * kRecordSize, kRecordSize);
  return r;
}

void BuildBlockFile(RunContext& c) {
  RunVars& v = c.v;
  SyncImageFile(c);  // an image built in memory reaches its file first
  const std::vector<std::uint8_t>& image = HeldImage(c);
  const BlockBuildResult r =
      BuildBlocks(image, [&v](const std::uint8_t* p, std::size_t n) { v.BlockFile.Write(p, n); });
  v.BlockTotal = r.blocks;
  v.LastReply = HexText(r.checksum, 4);
  // The buffers as the record-by-record build leaves them: the last record read, the last block
  // written with the trailer's characters over its first four bytes.
  v.RecordBuffer = r.last_record;
  if (r.blocks > 0) v.BlockBuffer = r.last_block;
  const std::string& trailer = v.LastReply;
  for (std::size_t i = 0; i < kTrailerSize; ++i) v.BlockBuffer[i] = static_cast<std::uint8_t>(trailer[i]);
  ReleaseImage(v);
  v.BinFile.Close();
}

std::uint8_t BlockChecksum(std::span<const std::uint8_t> first_134) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 134 && i < first_134.size(); ++i) sum += first_134[i];
  return static_cast<std::uint8_t>(sum);
}

std::uint8_t BlockChecksum(const RunVars& v) { return BlockChecksum(std::span<const std::uint8_t>(v.BlockBuffer)); }

std::uint8_t CharCode(std::string_view one_char) {
  return one_char.empty() ? 0 : static_cast<std::uint8_t>(one_char[0]);
}

void ReadFileChecksum(RunContext& c) {
  RunVars& v = c.v;
  v.BlockFile.Read(v.BlockBuffer.data(), kTrailerSize);
  v.FileChecksum = std::string(reinterpret_cast<const char*>(v.BlockBuffer.data()), kTrailerSize);
}

}  // namespace tvu
