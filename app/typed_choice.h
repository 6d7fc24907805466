#pragma once
// The file chooser answered as a script answers it, with no one at a window: the name typed into
// the name box, then OK where the chooser can take that name, else Cancel.
#include <string>

namespace tvu {

class TForm1;

void AnswerChooser(TForm1& form, const std::string& path);

}  // namespace tvu
