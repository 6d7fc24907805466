#include "qt/station/figures_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvu::gui {
namespace {

void SetText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

FiguresStrip::FiguresStrip(QWidget* parent) : QFrame(parent) {
  setObjectName("StationFigures");
  setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 4);
  const char* names[] = {"units", "per hour, last 10", "per hour, since start", "first-pass yield",
                         "check cable", "records written", "records waiting"};
  for (const char* name : names) {
    auto* cell = new QWidget(this);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    auto* value = new QLabel(QStringLiteral("0"), cell);
    QFont big = value->font();
    big.setPixelSize(22);
    big.setBold(true);
    value->setFont(big);
    value->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(QString::fromUtf8(name), cell);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(value);
    column->addWidget(caption);
    row->addWidget(cell, 1);
    values_.push_back(value);
    cells_.push_back(cell);
  }
  cells_[6]->hide();
}

void FiguresStrip::Show(const FigureValues& v) {
  SetText(units(), QString::number(v.units));
  SetText(last_ten(), QString::number(v.per_hour_last_ten, 'f', 1));
  SetText(since_start(), QString::number(v.per_hour, 'f', 1));
  SetText(yield(), v.units > 0 ? QString::number(v.first_pass_yield, 'f', 1) + QStringLiteral(" %") : QStringLiteral("\u2013"));
  QStringList flagged;
  for (const std::string& port : v.flagged) flagged << QString::fromStdString(port);
  SetText(this->flagged(), flagged.isEmpty() ? QStringLiteral("none") : flagged.join(QStringLiteral(", ")));
  QPalette p = this->flagged()->palette();
  p.setColor(QPalette::WindowText, flagged.isEmpty() ? palette().color(QPalette::WindowText) : QColor(0xb0, 0x6a, 0x00));
  this->flagged()->setPalette(p);
  SetText(written(), v.records_written < 0 ? QStringLiteral("no file") : QString::number(v.records_written));
  cells_[6]->setVisible(v.records_waiting >= 0);
  if (v.records_waiting >= 0) SetText(waiting(), QString::number(v.records_waiting));
}

}  // namespace tvu::gui
