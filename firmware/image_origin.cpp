#include "firmware/image_origin.h"

#include "firmware/image_data.h"

namespace tvu::firmware {

bool BuiltWithStandInImages() { return data::kStandInImages; }

std::string UnitImagesNote() { return BuiltWithStandInImages() ? kStandInImagesNote : ""; }

std::string VersionWithImagesNote(const std::string& version_line) {
  const std::string note = UnitImagesNote();
  return note.empty() ? version_line : version_line + "\n" + note;
}

std::string StandInImagesRefusal() {
  return std::string("this program carries ") + kStandInImagesNote +
         ": sent to a real board they leave it with no working boot block. Build the program with the "
         "maker's images (cmake -DTVU_FIRMWARE_DIR=/path/to/images, see firmware/README.md), or give "
         "--stand-in-images to send the stand-ins all the same";
}

}  // namespace tvu::firmware
