#include "qt/help_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/tform1.h"
#include "firmware/image_origin.h"
#include "qt/glyphs.h"
#include "tvu_build_info.h"

namespace tvu::gui {

QUrl HelpTopicUrl(int context) {
  switch (context) {
    case 1:
    case 3:
    case 4:
    case 5:
    // Context 4 gives "qrc:/help/topic4.html"; 2, having no case, falls to topic 1.
    case 9: return QUrl(QString("qrc:/help/topic%1.html").arg(context));
    default: return QUrl("qrc:/help/topic1.html");
  }
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
  setObjectName("HelpWindow");
  setWindowTitle(QString(kApplicationTitle) + " - Help");
  setWindowIcon(QIcon(kAppIconResource));
  setModal(false);
  browser_->setObjectName("HelpBrowser");
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setIcon(GlyphIcon("close"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  // What the program is and what it carries: the operator reads it here, as in an About box.
  const std::string note = firmware::UnitImagesNote();
  auto* about = new QLabel(QString("TVUflash %1%2").arg(kProgramVersion,
                                                       note.empty() ? QString() : " - " + QString::fromStdString(note)),
                           this);
  about->setObjectName("HelpAbout");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_);
  layout->addWidget(about);
  layout->addWidget(buttons);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
    setWindowTitle(QString(kApplicationTitle) + " - Help - " + browser_->documentTitle());
  });
  resize(620, 560);
}

void HelpWindow::ShowTopic(int context) {
  // One window serves every topic: a call while it is open replaces the page.
  browser_->setSource(HelpTopicUrl(context));
  show();
  raise();
  activateWindow();
}

}  // namespace tvu::gui
