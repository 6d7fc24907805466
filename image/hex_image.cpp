#include "image/hex_image.h"

#include <algorithm>
#include <string_view>

#include "base/file_error.h"
#include "image/hex_conversion.h"
#include "image/hex_line_reader.h"
#include "image/image_sizes.h"

namespace tvu {
namespace {

std::size_t ImageBytes(const RunVars& v) {
  return static_cast<std::size_t>(std::max<std::int32_t>(v.RecordCount, 0)) * kRecordSize;
}

// Brings the image file up to the held image: the whole image the first time (the file is still
// empty after CreateEmptyImage), afterwards only the pages that records changed.
void WriteBack(RunVars& v, const HexConversion* conv) {
  // The operator's own .bin is only ever read.
  if (v.MainUpload && v.BinFileName.str() == v.InputFileName.str()) return;
  if (v.BinFile.Size() < static_cast<std::int64_t>(v.ImageBuffer.size())) {
    v.BinFile.Seek(0);
    v.BinFile.Write(v.ImageBuffer.data(), v.ImageBuffer.size());
    return;
  }
  if (conv == nullptr) return;
  conv->ForEachDirtyRun([&v](std::size_t begin, std::size_t end) {
    v.BinFile.Seek(static_cast<std::int64_t>(begin));
    v.BinFile.Write(v.ImageBuffer.data() + begin, end - begin);
  });
}

}  // namespace

void ReleaseImage(RunVars& v) { std::vector<std::uint8_t>().swap(v.ImageBuffer); }

void SyncImageFile(RunContext& c) {
  if (!c.v.ImageBuffer.empty()) WriteBack(c.v, nullptr);
}

std::vector<std::uint8_t>& HeldImage(RunContext& c) {
  RunVars& v = c.v;
  const std::size_t size = ImageBytes(v);
  if (v.ImageBuffer.size() == size && size > 0) return v.ImageBuffer;
  v.ImageBuffer.assign(size, kErased);
  v.BinFile.Seek(0);
  std::size_t got = 0;
  while (got < size) {
    const std::size_t n = v.BinFile.ReadSome(v.ImageBuffer.data() + got, size - got);
    if (n == 0) break;  // past the end of a short file the flash stays erased
    got += n;
  }
  return v.ImageBuffer;
}

void CreateEmptyImage(RunContext& c) {
  RunVars& v = c.v;
  ReleaseImage(v);
  v.BinFile.Assign(v.BinFileName);
  v.BinFile.Rewrite();
  v.RecordBuffer.fill(kErased);
  v.RecordCount = v.MainUpload ? kMainImageRecords : kFactoryImageRecords;
  // The erased image is held in memory; the file gets its bytes once, when the records are in.
  v.ImageBuffer.assign(ImageBytes(v), kErased);
}

void ConvertHexToImage(RunContext& c) {
  RunVars& v = c.v;
  v.HexEof = false;
  v.HexEndSeen = false;
  v.MemoLineIndex = 0;
  v.SegmentBase = 0;
  v.LinearBase = 0;
  std::vector<std::uint8_t>& image = HeldImage(c);

  if (v.MainUpload) {
    HexConversion conv(image, v.InputFileName.str());
    HexLineReader reader;
    reader.Open(v.InputFileName);
    std::string_view line;
    while (!conv.end_seen()) {
      if (!reader.Next(line)) {
        v.HexEof = true;
        break;
      }
      conv.TakeLine(line, reader.line_number());
    }
    reader.Close();
    v.SegmentBase = conv.segment_base();
    v.LinearBase = conv.linear_base();
    v.HexEndSeen = conv.end_seen();
    WriteBack(v, &conv);
    return;
  }

  const TMemo& memo = v.ConverterEdition ? c.ui.MemoConvFlash : c.ui.MemoFlshCode;
  HexConversion conv(image, std::string("the flash code image (") +
                                (v.ConverterEdition ? "MemoConvFlash" : "MemoFlshCode") + ")");
  for (std::size_t i = 0; i < memo.lines.size() && !conv.end_seen(); ++i) {
    const std::string& line = memo.lines[i];
    c.CaptureWrite(line, "[fsh]");
    v.MemoLineIndex = static_cast<std::int16_t>(i + 1);
    conv.TakeLine(line, static_cast<long>(i + 1));
  }
  v.SegmentBase = conv.segment_base();
  v.LinearBase = conv.linear_base();
  v.HexEndSeen = conv.end_seen();
  WriteBack(v, &conv);
}

void WriteDataRecord(RunContext& c, const std::string& line) {
  RunVars& v = c.v;
  std::vector<std::uint8_t>& image = HeldImage(c);
  HexConversion conv(image, v.MainUpload ? v.InputFileName.str() : std::string("the flash code image"));
  conv.set_bases(v.SegmentBase, v.LinearBase);
  HexRecord rec;
  if (ParseHexRecord(line, rec) == HexFault::None && rec.type != 0x00) return;  // not a data record
  conv.TakeLine(line, 0);
  WriteBack(v, &conv);
}

}  // namespace tvu
