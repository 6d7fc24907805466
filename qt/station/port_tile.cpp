#include "qt/station/port_tile.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace tvu::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void SetText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

// One line that ends in "…" where it does not fit; the whole text stays its text and tooltip.
class ElidedLabel final : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent) : QLabel(parent) {}
  QSize minimumSizeHint() const override { return {10, fontMetrics().height()}; }
  QSize sizeHint() const override { return {10, fontMetrics().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
  }
};

}  // namespace

PortTile::PortTile(QWidget* parent)
    : QFrame(parent),
      title_(new ElidedLabel(this)),
      phase_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      result_(new QLabel(this)),
      counts_(new QLabel(this)),
      why_(new ElidedLabel(this)),
      stop_(new QPushButton(QStringLiteral("Stop"), this)),
      serial_(new QLineEdit(this)),
      serial_taken_(new QLabel(this)) {
  setObjectName("PortTile");
  setFrameShape(QFrame::Box);
  setLineWidth(3);
  // The tile takes the focus (Tab, Alt+arrows): its port's stop key and its serial field act on it.
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  title_->setObjectName("TileTitle");
  phase_->setObjectName("TilePhase");
  bar_->setObjectName("TileBar");
  bar_->setTextVisible(true);
  bar_->setAlignment(Qt::AlignCenter);
  result_->setObjectName("TileResult");
  result_->setAlignment(Qt::AlignCenter);
  result_->setAutoFillBackground(true);
  counts_->setObjectName("TileCounts");
  why_->setObjectName("TileWhy");
  why_->setWordWrap(false);
  stop_->setObjectName("TileStop");
  stop_->setToolTip(QStringLiteral("Stop this port (F8 on the focused tile)"));
  stop_->setFocusPolicy(Qt::NoFocus);
  serial_->setObjectName("TileSerial");
  serial_->setPlaceholderText(QStringLiteral("scan serial"));
  serial_taken_->setObjectName("TileSerialTaken");
  serial_->hide();
  serial_taken_->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(title_, 1);
  top->addWidget(stop_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(counts_);
  bottom->addWidget(serial_, 1);
  bottom->addWidget(serial_taken_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(0);
  layout->addLayout(top);
  layout->addWidget(phase_);
  layout->addWidget(bar_);
  layout->addWidget(result_, 1);
  layout->addWidget(why_);
  layout->addLayout(bottom);

  connect(stop_, &QPushButton::clicked, this, [this] {
    if (on_stop) on_stop();
  });
  connect(serial_, &QLineEdit::returnPressed, this, [this] {
    const std::string text = serial_->text().trimmed().toStdString();
    serial_->clear();
    if (!text.empty() && on_serial) on_serial(text);
  });
  FitFonts();
}

void PortTile::Show(const PortStatus& port) {
  const bool in_progress = UnitInProgress(port.phase);
  // The reason of a failure stays until the next unit answers on the port.
  if (in_progress && !in_progress_) SetWhy({});
  in_progress_ = in_progress;
  const TileTone tone = ToneOf(port);
  SetText(title_, Q(port.label) + QStringLiteral("  \u00b7  unit ") + QString::number(port.unit));
  SetText(phase_, PhaseWords(port.phase));
  const int total = std::max(1, static_cast<int>(port.blocks));
  if (bar_->maximum() != total) bar_->setMaximum(total);
  const int value = std::clamp(static_cast<int>(port.block), 0, total);
  if (bar_->value() != value) bar_->setValue(value);
  char rate[64] = "";
  if (port.rate > 0) std::snprintf(rate, sizeof rate, ", %.1f blocks/s", port.rate);
  const QString bar_text = port.blocks > 0 ? QStringLiteral("block %1 of %2%3").arg(port.block).arg(port.blocks).arg(rate)
                                           : QStringLiteral("no blocks yet");
  if (bar_->format() != bar_text) bar_->setFormat(bar_text);
  SetText(result_, ToneWord(tone));
  SetText(counts_, QStringLiteral("%1 ok \u00b7 %2 failed").arg(port.ok).arg(port.failed));
  stop_->setEnabled(port.phase != PortPhase::Done);
  if (tone != tone_ || result_->palette().color(QPalette::Window) != ToneColour(tone)) {
    tone_ = tone;
    QPalette p = result_->palette();
    p.setColor(QPalette::Window, ToneColour(tone));
    p.setColor(QPalette::WindowText, tone == TileTone::CheckCable ? Qt::black : Qt::white);
    result_->setPalette(p);
  }
  // A suspect port says so while its next units run too: its frame stays amber.
  const QColor edge = port.check_cable ? ToneColour(TileTone::CheckCable) : ToneColour(tone);
  if (palette().color(QPalette::WindowText) != edge) {
    QPalette frame = palette();
    frame.setColor(QPalette::WindowText, edge);
    setPalette(frame);
  }
}

void PortTile::SetWhy(const std::string& result_line) {
  const QString text = Q(result_line);
  why_->setToolTip(text);
  SetText(why_, text);
}

void PortTile::ShowSerialField(bool shown) {
  serial_->setVisible(shown);
  serial_taken_->setVisible(shown && !serial_taken_->text().isEmpty());
  setFocusProxy(shown ? serial_ : nullptr);
}

void PortTile::SetSerialTaken(const std::string& serial) {
  SetText(serial_taken_, Q(serial));
  serial_taken_->setVisible(serial_->isVisible() && !serial.empty());
}

void PortTile::FitFonts() {
  const int h = std::max(90, height());
  QFont small = font();
  small.setPixelSize(std::clamp(h / 13, 10, 16));
  for (QWidget* w : {static_cast<QWidget*>(phase_), static_cast<QWidget*>(bar_), static_cast<QWidget*>(counts_),
                     static_cast<QWidget*>(why_), static_cast<QWidget*>(stop_), static_cast<QWidget*>(serial_),
                     static_cast<QWidget*>(serial_taken_)}) {
    w->setFont(small);
  }
  QFont title = small;
  title.setBold(true);
  title_->setFont(title);
  QFont big = font();
  big.setBold(true);
  // As large as the tile's height allows, and the longest word still fits its width.
  int px = std::clamp(h / 6, 18, 72);
  const int room = std::max(60, width() - 2 * lineWidth() - 16);
  big.setPixelSize(px);
  while (px > 12 && QFontMetrics(big).horizontalAdvance(ToneWord(TileTone::CheckCable)) > room) big.setPixelSize(--px);
  result_->setFont(big);
  bar_->setMaximumHeight(QFontMetrics(small).height() + 4);
}

void PortTile::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  FitFonts();
}

void PortTile::focusInEvent(QFocusEvent* e) {
  QFrame::focusInEvent(e);
  if (serial_->isVisible()) serial_->setFocus(e->reason());
}

}  // namespace tvu::gui

namespace tvu::gui {

void PortTile::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  update();
}

void PortTile::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (!focused_) return;
  QPainter p(this);
  p.setPen(QPen(palette().color(QPalette::Text), 2, Qt::DashLine));
  p.drawRect(contentsRect().adjusted(1, 1, -2, -2));
}

}  // namespace tvu::gui
