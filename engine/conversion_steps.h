#pragma once
// The conversion steps as the states run them, on the run variables: the image file
// (BinFileName) created and filled from the Intel HEX input or the flash code image, then the
// block file (BlockFileName) built from it. The work itself is image/'s; this is where the run
// variables meet it; nothing here knows the window.
//
// Both files are outputs, written whole or not at all: each is written to a temporary file
// beside its name and put in place by BuildBlockFile once the block file is complete, so a
// conversion that fails leaves whatever files of those names there were exactly as they were.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/run_vars.h"

namespace tvu {

// Starts the image output BinFileName, erased (0xFF): 32,768 records of 128 bytes in the main
// upload, 512 in the factory upload (MainUpload false). Sets RecordCount; BinFile stays open.
// The erased image is held in memory (ImageBuffer); the file gets its bytes from
// ConvertHexToImage (or SyncImageFile). An output name that is the input file itself is refused.
void CreateEmptyImage(RunVars& v);

// The flash code image the factory upload converts, as the program carries it, and where each
// of its lines is logged ("[fsh]" in the capture log; empty: nowhere).
struct FlashCode {
  const std::vector<std::string>& lines;
  std::function<void(const std::string& line)> log;
};

// Writes the data records of the Intel HEX input into the image: the file InputFileName in the
// main upload, the lines of `flash_code` in the factory upload.
// Extended segment (02) and linear (04) addresses both apply, added, starting at 0. Throws
// InputError for a line that is not a sound record, data beyond the image, a line that is far
// too long, and a file without an end record; the image must then not be used.
void ConvertHexToImage(RunVars& v, const FlashCode& flash_code);

// Writes one data record line at its address (with the current SegmentBase and LinearBase)
// into the open image. Throws InputError as ConvertHexToImage does.
void WriteDataRecord(RunVars& v, const std::string& line);

// The image that BinFile holds, as RunVars::ImageBuffer: loaded from the file when it is not in
// memory yet (a file shorter than RecordCount records reads as erased past its end).
ImageBytes& HeldImage(RunVars& v);
// Writes the held image to BinFile if the file does not hold it yet.
void SyncImageFile(RunVars& v);
// Lets go of the image held in memory.
void ReleaseImage(RunVars& v);

// Writes the block file from the image (BinFile, RecordCount records) to the block output
// BlockFile (started by the caller with RewriteOutput); sets BlockTotal and leaves the checksum
// text in LastReply. An image with no block to send is refused (InputError) before anything is
// put in place. Then both outputs are flushed and renamed into place, BinFile is closed, and
// BlockFile is open for reading on the file now under BlockFileName, positioned at its end.
void BuildBlockFile(RunVars& v);

// The sum of BlockBuffer[0..133] modulo 256.
std::uint8_t BlockChecksum(const RunVars& v);

// Reads the four trailer bytes at BlockFile's position into BlockBuffer[0..3] and FileChecksum.
void ReadFileChecksum(RunVars& v);

}  // namespace tvu
