/*
 * Selects combo box items by text or index, keeping item_index and text in step; a choice that
 * fits no item clears both.
 */
#include "ui/controls.h"

namespace tvu {

void TComboBox::SelectText(const std::string& s) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == s) {
      SelectIndex(static_cast<int>(i));
      return;
    }
  }
  item_index = -1;
  text.clear();
}

void TComboBox::SelectIndex(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= items.size()) {
    item_index = -1;
    text.clear();
    return;
  }
  item_index = i;
  text = items[static_cast<std::size_t>(i)];
}

}  // namespace tvu
