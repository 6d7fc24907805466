#include "engine/conversion_steps.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <span>

#include "base/block_layout.h"
#include "base/file_error.h"
#include "base/hex_text.h"
#include "base/utf8_path.h"
#include "image/block_file.h"
#include "image/hex_conversion.h"
#include "image/hex_image.h"

namespace tvu {
namespace {

std::size_t ImageSize(const RunVars& v) {
  return static_cast<std::size_t>(std::max<std::int32_t>(v.RecordCount, 0)) * kRecordSize;
}

// The operator's own .bin is only ever read; an image output is brought up to the held image.
void WriteBack(RunVars& v, const HexConversion* conv) {
  if (!v.BinFile.writing_output()) return;
  StoreImage(v.BinFile, v.ImageBuffer, conv, &v.ImageFilled);
}

// The held image as it is: possibly only partly in memory (ImageFilled says which pages).
ImageBytes& HeldPartly(RunVars& v) {
  const std::size_t size = ImageSize(v);
  if (v.ImageBuffer.size() == size && size > 0) return v.ImageBuffer;
  LoadImage(v.BinFile, v.ImageBuffer, size);
  v.ImageFilled.SetWhole();
  return v.ImageBuffer;
}

// A HEX file this small holds too little data to touch more than a few hundred 4 KiB pages.
constexpr std::uintmax_t kFewPagesHexBytes = std::uintmax_t{1} << 20;

bool HexTouchesFewPages(const RunVars& v) {
  if (!v.MainUpload) return true;  // the factory image is small
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(Utf8Path(v.InputFileName.str()), ec);
  return !ec && size <= kFewPagesHexBytes;
}

// The source of the HEX records, as messages name it.
std::string HexSource(const RunVars& v) {
  if (v.MainUpload) return v.InputFileName.str();
  return std::string("the flash code image (") + (v.ConverterEdition ? "MemoConvFlash" : "MemoFlshCode") + ")";
}

}  // namespace

void ReleaseImage(RunVars& v) {
  ImageBytes().swap(v.ImageBuffer);
  v.ImageFilled.SetWhole();
}

void SyncImageFile(RunVars& v) {
  if (!v.ImageBuffer.empty()) WriteBack(v, nullptr);
}

ImageBytes& HeldImage(RunVars& v) {
  ImageBytes& image = HeldPartly(v);
  v.ImageFilled.Complete(image);
  return image;
}

void CreateEmptyImage(RunVars& v) {
  ReleaseImage(v);
  v.BinFile.Assign(v.BinFileName);
  v.BinFile.RewriteOutput(v.MainUpload ? v.InputFileName.str() : std::string());
  v.RecordBuffer.fill(kErased);
  v.RecordCount = v.MainUpload ? kMainImageRecords : kFactoryImageRecords;
  // The erased image is held in memory, filled only where data lands; the file gets its bytes
  // once, when the records are in.
  v.ImageBuffer = UnfilledImage(v.RecordCount, v.ImageFilled, HexTouchesFewPages(v));
}

void ConvertHexToImage(RunVars& v, const FlashCode& flash_code) {
  v.HexEof = false;
  v.HexEndSeen = false;
  v.MemoLineIndex = 0;
  v.SegmentBase = 0;
  v.LinearBase = 0;
  ImageBytes& image = HeldPartly(v);
  HexConversion conv(image, HexSource(v), &v.ImageFilled);
  if (v.MainUpload) {
    ConvertHexFile(v.InputFileName, conv);
  } else {
    const std::size_t taken = ConvertHexLines(flash_code.lines, conv, [&flash_code](const std::string& line) {
      if (flash_code.log) flash_code.log(line);
    });
    v.MemoLineIndex = static_cast<std::int16_t>(taken);
  }
  v.SegmentBase = conv.segment_base();
  v.LinearBase = conv.linear_base();
  v.HexEndSeen = conv.end_seen();
  WriteBack(v, &conv);
}

void WriteDataRecord(RunVars& v, const std::string& line) {
  ImageBytes& image = HeldPartly(v);
  HexConversion conv(image, HexSource(v), &v.ImageFilled);
  conv.set_bases(v.SegmentBase, v.LinearBase);
  HexRecord rec;
  if (ParseHexRecord(line, rec) == HexFault::None && rec.type != 0x00) return;  // not a data record
  conv.TakeLine(line, 0);
  WriteBack(v, &conv);
}

void BuildBlockFile(RunVars& v) {
  SyncImageFile(v);  // an image built in memory reaches its file first
  const ImageBytes& image = HeldPartly(v);
  const BlockBuildResult r = WriteBlockFile(image, v.BlockFile, &v.ImageFilled);
  if (r.blocks == 0) {
    throw InputError(NothingToUploadText(v.MainUpload ? v.InputFileName.str() : HexSource(v)));
  }
  v.BlockTotal = r.blocks;
  v.LastReply = HexText(r.checksum, kTrailerSize);
  // The buffers as the record-by-record build leaves them: the last record read, the last block
  // written with the trailer's characters over its first four bytes.
  v.RecordBuffer = r.last_record;
  v.BlockBuffer = r.last_block;
  const std::string& trailer = v.LastReply;
  for (std::size_t i = 0; i < kTrailerSize; ++i) v.BlockBuffer[i] = static_cast<std::uint8_t>(trailer[i]);
  ReleaseImage(v);
  // Complete: both outputs are flushed and closed before either is renamed into place, so that a
  // full disk or a failed close leaves both old files as they were. The transfer then reads the
  // block file under its own name, not the temporary one.
  for (ByteFile* f : {&v.BlockFile, &v.BinFile}) {
    if (f->writing_output()) f->Flush();
  }
  v.BlockFile.Close();
  v.BinFile.Close();
  // A directory under an output's name, or a file another program holds open (a viewer on
  // Windows), would let the first rename through and stop the second.
  for (ByteFile* f : {&v.BlockFile, &v.BinFile}) {
    if (f->writing_output() && DirectoryExists(f->path())) {
      throw FileError(f->path(), "cannot put the file in place: a directory of that name is in the way");
    }
    if (f->writing_output() && HeldOpenElsewhere(f->path())) {
      errno = kErrnoHeldOpen;
      ThrowFileError(f->path(), "cannot put the file in place");
    }
  }
  if (v.BinFile.writing_output()) v.BinFile.Commit();
  if (v.BlockFile.writing_output()) v.BlockFile.Commit();
  // The file just put in place; a link under its name now would be another user's doing.
  v.BlockFile.ResetOwn();
  v.BlockFile.Seek(v.BlockFile.Size());
}

std::uint8_t BlockChecksum(const RunVars& v) { return BlockChecksum(std::span<const std::uint8_t>(v.BlockBuffer)); }

void ReadFileChecksum(RunVars& v) {
  const std::string trailer = ReadTrailer(v.BlockFile);
  for (std::size_t i = 0; i < kTrailerSize; ++i) v.BlockBuffer[i] = static_cast<std::uint8_t>(trailer[i]);
  v.FileChecksum = trailer;
}

}  // namespace tvu
