#pragma once
// Whether the unit images built into the program are the maker's or the stand-ins this source
// carries (firmware/standin/): the stand-ins run a factory upload against the virtual unit, but on
// a real board they would leave it with no working boot block.
#include <string>

namespace tvu::firmware {

inline constexpr const char kStandInImagesNote[] = "stand-in unit images (not for real boards)";

bool BuiltWithStandInImages();

// What --version and the help window add about the images: kStandInImagesNote, or empty for
// the maker's images.
std::string UnitImagesNote();

// What --version prints: the program's version line, and on a line of its own the images' note.
std::string VersionWithImagesNote(const std::string& version_line);

// Why a factory run on a real port is refused with stand-in images, and where the real ones go.
std::string StandInImagesRefusal();

}  // namespace tvu::firmware
