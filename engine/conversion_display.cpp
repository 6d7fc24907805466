#include "engine/conversion_display.h"

#include "image/input_file.h"

namespace tvu {
namespace {

constexpr const char* kPreparing = "Preparing input file, please wait ...";

}  // namespace

void ShowPreparingHex(RunDisplay& d, std::string_view image_file) {
  d.Status(StatusLine::Port, kPreparing, Tone::Info);
  d.Status(StatusLine::File, "Emptying binary file:  " + std::string(image_file) + " ...");
}

void ShowPreparingImage(RunDisplay& d, std::int64_t size) {
  d.Status(StatusLine::Port, kPreparing, Tone::Info);
  d.Status(StatusLine::File, BinInputText(size));
}

void ShowHexToImage(RunDisplay& d) { d.Status(StatusLine::File, "Processing .H86 input file to .BIN binary file ..."); }

void ShowImageToBlocks(RunDisplay& d) { d.Status(StatusLine::File, "Processing .BIN file to .TVU format ..."); }

void ShowConverted(RunDisplay& d, std::string_view checksum) {
  d.Status(StatusLine::Port, "Data file conversion complete, chksum=" + std::string(checksum), Tone::Plain);
}

void ShowUploadSize(RunDisplay& d, std::int32_t blocks, unsigned baud, bool fast) { d.UploadSize(blocks, baud, fast); }

std::string UnknownExtensionText(std::string_view ext) {
  return "Unexpected file extension (" + std::string(ext) + "), choose another file";
}

void ShowUnknownExtension(RunDisplay& d, std::string_view ext) { d.Status(StatusLine::Port, UnknownExtensionText(ext)); }

}  // namespace tvu
