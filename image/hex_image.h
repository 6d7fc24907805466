#pragma once
// Intel HEX to binary image: the image file BinFileName is created filled with erased flash
// (0xFF) and the data records of the input are written into it. The image is kept in memory
// (RunVars::ImageBuffer) from CreateEmptyImage to BuildBlockFile and the file is written from it
// in one piece when the records are in, so the finished file is the same as record-by-record
// writes would leave it, while the 4 MiB go to the disk only once.
#include <cstdint>
#include <string>
#include <vector>

#include "session/run_context.h"

namespace tvu {

// Creates BinFileName anew for an image filled with 0xFF: 32,768 records of 128 bytes in the
// main upload, 512 in the factory upload (MainUpload false). Sets RecordCount; BinFile stays
// open. The erased image is held in memory; the file is written by ConvertHexToImage (or
// SyncImageFile) and is empty until then.
void CreateEmptyImage(RunContext& c);

// Writes the data records of the Intel HEX input into the open image: the file InputFileName in
// the main upload, the flash code memo in the factory upload (each line logged with "[fsh]").
// Extended segment (02) and linear (04) addresses both apply, added, starting at 0. Reading
// stops after the end record, or at the end of the input.
// A line that is not a sound record (bad checksum, empty, cut short, not hexadecimal, no ':')
// or data beyond the image throws InputError naming the input, the line and the fault; the
// image is then incomplete and must not be used.
void ConvertHexToImage(RunContext& c);

// Writes one data record line at its address (with the current SegmentBase and LinearBase)
// into the open image. Throws InputError as ConvertHexToImage does.
void WriteDataRecord(RunContext& c, const std::string& line);

// The image that BinFile holds, as RunVars::ImageBuffer: loaded from the file when it is not in
// memory yet (a file shorter than RecordCount records reads as erased past its end).
std::vector<std::uint8_t>& HeldImage(RunContext& c);

// Writes the held image to BinFile if the file does not hold it yet.
void SyncImageFile(RunContext& c);

// Lets go of the image held in memory.
void ReleaseImage(RunVars& v);

}  // namespace tvu
