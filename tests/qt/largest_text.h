#pragma once
// The label an operator reads first in a panel: the shown label with the largest text, as drawn.
#include <QFontInfo>
#include <QLabel>
#include <QWidget>

namespace tvu::gui_test {

// nullptr when no label shows text, or when two share the largest size.
inline QLabel* LargestText(QWidget* panel) {
  QLabel* largest = nullptr;
  double size = 0;
  bool tie = false;
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    const double points = QFontInfo(l->font()).pointSizeF();
    if (points > size) {
      largest = l;
      size = points;
      tie = false;
    } else if (points == size) {
      tie = true;
    }
  }
  return tie ? nullptr : largest;
}

}  // namespace tvu::gui_test
