#include "app/typed_choice.h"

#include "app/tform1.h"
#include "app/tform2.h"

namespace tvu {

void AnswerChooser(TForm1& form, const std::string& path) {
  TForm2& dialog = *form.Form2;
  dialog.Show();
  dialog.FileNameBox.SetText(path);
  if (dialog.CanChoose()) {
    // A settings file that cannot be written is reported; the choice stands (OK was given).
    form.Guarded([&dialog] { dialog.BtnOKClick(); });
  } else {
    dialog.BtnCancelClick();
  }
}

}  // namespace tvu
