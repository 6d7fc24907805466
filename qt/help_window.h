#pragma once
// The help window: the built-in HTML topics, found by the context numbers the main window passes
// (1 opening panel, 3 software upload, 4 file ready, 5 after an upload, 9 factory bootstrap).
#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace tvu::gui {

// The topic page of a context number; a number without a topic of its own opens the first page.
QUrl HelpTopicUrl(int context);

class HelpWindow final : public QDialog {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Shows the topic of `context` and brings the window to the front.
  void ShowTopic(int context);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace tvu::gui
