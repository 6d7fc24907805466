#include "cli/command_words.h"

namespace tvu {
namespace {

// The main panel once the file is converted: the window waits for <Start Upload>, with the unit
// off. The command starts the upload itself (after Enter with --wait).
void ReadyToStart(CommandWords& w) {
  w["THE UNIT MUST BE OFF"] = "";
  w["Click on <Start Upload> button"] = "";
}

}  // namespace

CommandWords UploadWords() {
  CommandWords w;
  ReadyToStart(w);
  // The end: the result line follows; there are no buttons to go back or close.
  w["Program complete. <Go back to Start> or <Close>"] = "";
  w["Click on <Close> button"] = "";
  return w;
}

CommandWords FactoryWords(bool waits_for_enter) {
  CommandWords w;
  w["Turn the Unit power on, then click on <Proceed>"] =
      waits_for_enter ? "Turn the unit's power on, then press Enter" : "Turn the unit's power on now";
  w["Click on <Go Back to Start> to upload main Application Software"] =
      "Then upload the main application software: tvuflash upload FILE --port PORT";
  w["Click on <Close> button"] = "";
  return w;
}

CommandWords ConvertWords() {
  CommandWords w;
  ReadyToStart(w);
  return w;
}

}  // namespace tvu
