/*
 * Copies control models into Qt widgets, one view per control. Each Render() compares the model
 * with what was last shown, or with the widget itself, and writes only the differences, so
 * frequent calls stay cheap. RenderPlace() reports whether it set the geometry, and views with
 * text then set their font again. Operator input travels the other way, through Qt signals into
 * the model or a callback; combo boxes and edits block their signals while Render() writes. A view
 * keeps a reference to its model, which must outlive it, and leaves deleting the widget to the Qt
 * parent.
 */
#include "qt/control_views.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <climits>

#include "qt/glyphs.h"

namespace tvu::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The height given to boundingRect() is practically unlimited, so the result shows how high the
// text wants to be. A box lower than one line counts as one line high, so a single line is judged
// by its width alone.
bool Fits(const QFont& font, const QSize& box, const QString& text, int flags) {
  const QFontMetrics fm(font);
  const QRect need = fm.boundingRect(QRect(0, 0, box.width(), INT_MAX / 2), flags, text);
  return need.width() <= box.width() && need.height() <= std::max(box.height(), fm.height());
}

void SetTextColor(QWidget* w, QPalette::ColorRole role, const Rgb& rgb) {
  QPalette p = w->palette();
  const QColor c = ColorFor(rgb);
  if (p.color(role) == c) return;
  p.setColor(role, c);
  w->setPalette(p);
}

// Draws an SVG picture centred in the widget, keeping its proportions.
class SvgPicture final : public QWidget {
 public:
  SvgPicture(const QString& resource, QWidget* parent) : QWidget(parent), renderer_(resource) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!renderer_.isValid()) return;
    QSizeF size = renderer_.defaultSize();
    // A 200 x 100 picture in a 100 x 100 widget is scaled to 100 x 50 and, by the halved
    // remainders below, drawn at (0, 25).
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_.render(&painter, target);
  }

 private:
  QSvgRenderer renderer_;
};

}  // namespace

Qt::Alignment AlignmentFor(Align a) {
  switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

QColor ColorFor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

bool SameFont(const Font& a, const Font& b) {
  return a.name == b.name && a.height_px == b.height_px && a.size_pt == b.size_pt && a.color == b.color &&
         a.bold == b.bold && a.italic == b.italic;
}

// Sizes are tried from the largest down, and at each size the caller's flags come before wrapping,
// so a text shrinks only where neither fits. With a 20 pixel font and the default fraction the
// lower limit is 20 * 0.72 = 14.4, cut to 14, so sizes 20 to 14 are tried.
FittedText FitText(const QFont& base, const QSize& box, const QString& text, int flags, double min_fraction) {
  FittedText out{base, text, false, (flags & Qt::TextWordWrap) != 0};
  const int start = std::max(1, base.pixelSize());
  const int smallest = std::max(6, static_cast<int>(start * min_fraction));
  // A one-line label whose box has room for more lines may wrap rather than shrink or be cut.
  const bool may_wrap = !out.wrapped && box.height() >= 2 * QFontMetrics(base).lineSpacing() * min_fraction;
  for (int px = start; px >= smallest; --px) {
    out.font.setPixelSize(px);
    if (Fits(out.font, box, text, flags)) return out;
    if (may_wrap && Fits(out.font, box, text, flags | Qt::TextWordWrap)) {
      out.wrapped = true;
      return out;
    }
  }
  out.font.setPixelSize(smallest);
  if (!out.wrapped) {
    out.text = QFontMetrics(out.font).elidedText(text, Qt::ElideMiddle, box.width());
    out.elided = out.text != text;
  } else {
    out.elided = true;  // the last lines are cut at the bottom of the box
  }
  return out;
}

// --- ControlView ---

bool ControlView::RenderPlace(const DesignScale& scale, bool rescaled) {
  const Place& p = control_.place;
  // The comparison is made in design pixels, so a new factor goes unnoticed here and has to come
  // in as `rescaled`. The shown place starts as -1 in every field, which makes a control's first
  // real place count as a change.
  if (!rescaled && p.left == shown_place_.left && p.top == shown_place_.top && p.width == shown_place_.width &&
      p.height == shown_place_.height) {
    return false;
  }
  shown_place_ = p;
  widget_->setGeometry(scale.Map(p));
  return true;
}

void ControlView::RenderVisibility() {
  // Equal values mean that widget and model disagree. isHidden() is the widget's own flag;
  // isVisible() is also false while a parent is hidden, so with it every Render() before the
  // window is shown would call setVisible() again.
  if (widget_->isHidden() == control_.visible) widget_->setVisible(control_.visible);
}

// --- LabelView ---

LabelView::LabelView(const TLabel& model, QWidget* parent)
    : ControlView(model, new QLabel(parent)), model_(model), label_(static_cast<QLabel*>(widget())) {
  label_->setObjectName(Q(model.name));
  label_->setTextFormat(Qt::PlainText);  // captions such as "<Close>" are plain text
}

void LabelView::Render(const DesignScale& scale, bool rescaled) {
  // One missing side is enough: the label is then measured from its text, not mapped by
  // RenderPlace(), which would give it an empty rectangle.
  const bool auto_size = model_.place.width == 0 || model_.place.height == 0;
  const bool moved = auto_size ? rescaled || !fitted_ : RenderPlace(scale, rescaled);
  const bool changed = !fitted_ || moved || rescaled || model_.caption != shown_caption_ ||
                       !SameFont(model_.font, shown_font_) || model_.align != shown_align_ ||
                       model_.word_wrap != shown_wrap_;
  // A hidden label is fitted once it is shown: fitting tries font sizes, and most of the window's
  // labels are hidden at its first frame.
  if (changed && !model_.visible) {
    // RenderPlace() has already stored the new place and `rescaled` is passed for one Render()
    // only, so neither would report the change again. The cleared flag keeps the refit pending
    // until the label is visible.
    fitted_ = false;
    RenderVisibility();
    return;
  }
  if (changed) {
    fitted_ = true;
    shown_caption_ = model_.caption;
    shown_font_ = model_.font;
    shown_align_ = model_.align;
    shown_wrap_ = model_.word_wrap;
    const int flags = static_cast<int>(AlignmentFor(model_.align) | Qt::AlignTop) |
                      (model_.word_wrap ? Qt::TextWordWrap : 0);
    const QString text = Q(model_.caption);
    QFont font = scale.FontFor(model_.font);
    if (auto_size) {
      const QFontMetrics fm(font);
      // The two extra pixels leave FitText() some room beside the text. A limit of 100 design
      // pixels at factor 1.5 caps the width at 150; a longer text is then shrunk or elided, and
      // the box, one line high, is too low for FitText() to start wrapping by itself.
      int width = fm.horizontalAdvance(text) + 2;
      const int limit = scale.Px(auto_width_limit_);
      if (auto_width_limit_ > 0) width = std::min(width, limit);
      label_->setGeometry(scale.Px(model_.place.left), scale.Px(model_.place.top), width, fm.height());
    }
    const FittedText fitted = FitText(font, label_->size(), text, flags);
    label_->setFont(fitted.font);
    label_->setAlignment(AlignmentFor(model_.align) | Qt::AlignTop);
    label_->setWordWrap(fitted.wrapped);
    label_->setText(fitted.text);
    label_->setToolTip(fitted.elided ? text : QString());
    SetTextColor(label_, QPalette::WindowText, model_.font.color);
  }
  RenderVisibility();
}

// --- ButtonView ---

ButtonView::ButtonView(const TButton& model, QWidget* parent, std::function<void()> on_click)
    : ControlView(model, new QPushButton(parent)), model_(model), button_(static_cast<QPushButton*>(widget())) {
  button_->setObjectName(Q(model.name));
  button_->setAutoDefault(false);
  if (model.has_glyph) button_->setIcon(GlyphIcon(GlyphNameFor(model.name)));
  if (on_click) QObject::connect(button_, &QPushButton::clicked, button_, [f = std::move(on_click)] { f(); });
}

void ButtonView::Render(const DesignScale& scale, bool rescaled) {
  // RenderPlace() must stand first: behind `rescaled` the || would skip it, and the widget would
  // keep its old geometry at the new scale. The same goes for the conditions of this form in the
  // views below.
  if (RenderPlace(scale, rescaled) || rescaled || shown_caption_.empty()) {
    button_->setFont(scale.WindowFont());
    button_->setIconSize(QSize(scale.Px(16), scale.Px(16)));
  }
  if (model_.caption != shown_caption_ || button_->text().isEmpty()) {
    shown_caption_ = model_.caption;
    button_->setText(Q(model_.caption));  // "&" marks the mnemonic, as it always did
  }
  RenderVisibility();
}

// --- GroupBoxView ---

GroupBoxView::GroupBoxView(const TGroupBox& model, QWidget* parent)
    : ControlView(model, new QGroupBox(parent)), model_(model), box_(static_cast<QGroupBox*>(widget())) {
  box_->setObjectName(Q(model.name));
}

void GroupBoxView::Render(const DesignScale& scale, bool rescaled) {
  if (RenderPlace(scale, rescaled) || rescaled) box_->setFont(scale.WindowFont());
  if (model_.caption != shown_caption_) {
    shown_caption_ = model_.caption;
    box_->setTitle(Q(model_.caption));
  }
  RenderVisibility();
}

// --- MemoView ---

MemoView::MemoView(const TMemo& model, QWidget* parent)
    : ControlView(model, new QPlainTextEdit(parent)), model_(model), edit_(static_cast<QPlainTextEdit*>(widget())) {
  edit_->setObjectName(Q(model.name));
  edit_->setReadOnly(true);
  edit_->setVerticalScrollBarPolicy(model.vertical_scroll_bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MemoView::SyncLines() {
  const auto& lines = model_.lines;
  if (synced_ && lines == shown_lines_) return;
  std::size_t common = 0;
  while (common < lines.size() && common < shown_lines_.size() && lines[common] == shown_lines_[common]) ++common;
  QTextCursor cursor(edit_->document());
  // The short way needs lines already shown, no fewer lines than before, and a match in all the
  // old ones except perhaps the last. Shown A, 10% and wanted A, 20%, B gives common = 1, and 1 +
  // 1 >= 2 holds: 10% is replaced and B appended. An empty list goes the long way, because an
  // empty document already has one block and insertBlock() would leave a blank line on top.
  const bool only_last_changed = synced_ && !shown_lines_.empty() && lines.size() >= shown_lines_.size() &&
                                 common + 1 >= shown_lines_.size();
  if (only_last_changed) {
    // The usual case: lines added at the end, or the last line overwritten by a progress text.
    cursor.movePosition(QTextCursor::End);
    if (common < shown_lines_.size()) {
      cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
      cursor.insertText(Q(lines[common]));
      ++common;
    }
    for (std::size_t i = common; i < lines.size(); ++i) {
      cursor.insertBlock();
      cursor.insertText(Q(lines[i]));
    }
  } else {
    QStringList all;
    for (const auto& l : lines) all << Q(l);
    edit_->setPlainText(all.join('\n'));
  }
  shown_lines_ = lines;
  synced_ = true;
  if (model_.vertical_scroll_bar) edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
}

void MemoView::Render(const DesignScale& scale, bool rescaled) {
  if (RenderPlace(scale, rescaled) || rescaled) font_stale_ = true;
  // A hidden memo (the unit images) gets its font and is filled only once it is shown: its
  // typewriter face is not needed for the window's first frame.
  if (model_.visible || synced_) {
    if (font_stale_ || !synced_) {
      edit_->setFont(scale.FontFor(model_.font));
      SetTextColor(edit_, QPalette::Text, model_.font.color);
      font_stale_ = false;
    }
    SyncLines();
  }
  RenderVisibility();
}

// --- GaugeView ---

GaugeView::GaugeView(const TGauge& model, QWidget* parent)
    : ControlView(model, new QProgressBar(parent)), model_(model), bar_(static_cast<QProgressBar*>(widget())) {
  bar_->setObjectName(Q(model.name));
  bar_->setAlignment(Qt::AlignCenter);
  bar_->setFormat("%p%");
}

void GaugeView::Render(const DesignScale& scale, bool rescaled) {
  if (RenderPlace(scale, rescaled) || rescaled) bar_->setFont(scale.WindowFont());
  // At least 1, because Qt shows a range of 0 to 0 as a busy indicator, and std::clamp needs a
  // lower bound not above the upper. Progress 120 of 100 shows as 100; a maximum of 0 gives the
  // range 0 to 1.
  const int max = std::max(1, model_.max_value);
  // The range is set before the value, since QProgressBar ignores a value outside its range.
  if (bar_->maximum() != max || bar_->minimum() != 0) bar_->setRange(0, max);
  const int value = std::clamp(model_.progress, 0, max);
  if (bar_->value() != value) bar_->setValue(value);
  RenderVisibility();
}

// --- ComboView ---

ComboView::ComboView(TComboBox& model, QWidget* parent, bool editable, std::function<void(int)> on_pick)
    : ControlView(model, new QComboBox(parent)), model_(model), combo_(static_cast<QComboBox*>(widget())),
      editable_(editable) {
  combo_->setObjectName(Q(model.name));
  combo_->setEditable(editable);
  // Otherwise Enter would add the typed text to the widget's list, which would then differ from
  // model_.items.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  if (editable) {
    // Runs for typed and picked text alike and keeps text and index in step. With the items COM1
    // and COM2, typing COM gives index -1 and COM2 gives 1; of equal items the first wins.
    QObject::connect(combo_, &QComboBox::editTextChanged, combo_, [this](const QString& text) {
      model_.text = text.toStdString();
      const auto it = std::find(model_.items.begin(), model_.items.end(), model_.text);
      model_.item_index = it == model_.items.end() ? -1 : static_cast<int>(it - model_.items.begin());
    });
  }
  QObject::connect(combo_, &QComboBox::activated, combo_, [this, f = std::move(on_pick)](int index) {
    if (f) {
      f(index);
    } else {
      model_.SelectIndex(index);
    }
  });
}

void ComboView::Render(const DesignScale& scale, bool rescaled) {
  if (RenderPlace(scale, rescaled) || rescaled) combo_->setFont(scale.WindowFont());
  // clear() and addItem() change the edit text, and the editTextChanged handler would write that
  // into the model, losing the text that is copied from it below.
  const QSignalBlocker block(combo_);
  if (model_.items != shown_items_) {
    shown_items_ = model_.items;
    combo_->clear();
    for (const auto& item : model_.items) combo_->addItem(Q(item));
  }
  if (combo_->maxVisibleItems() != model_.drop_down_count) combo_->setMaxVisibleItems(model_.drop_down_count);
  if (combo_->currentIndex() != model_.item_index) combo_->setCurrentIndex(model_.item_index);
  // This follows the index, because setCurrentIndex() puts the entry's own text into the edit; a
  // typed text that is not in the list is restored last.
  if (editable_ && combo_->currentText() != Q(model_.text)) combo_->setEditText(Q(model_.text));
  RenderVisibility();
}

// --- EditView ---

EditView::EditView(TEdit& model, QWidget* parent, std::function<void()> on_edited)
    : ControlView(model, new QLineEdit(parent)), model_(model), edit_(static_cast<QLineEdit*>(widget())) {
  edit_->setObjectName(Q(model.name));
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this, f = std::move(on_edited)](const QString& text) {
    model_.SetText(text.toStdString());
    if (f) f();
  });
}

void EditView::Render(const DesignScale& scale, bool rescaled) {
  if (RenderPlace(scale, rescaled) || rescaled) edit_->setFont(scale.WindowFont());
  const QString text = Q(model_.text);
  // setText() moves the cursor to the end, so writing an equal text would disturb an operator who
  // is typing in the middle.
  if (edit_->text() != text) {
    const QSignalBlocker block(edit_);
    edit_->setText(text);
  }
  RenderVisibility();
}

// --- ListView ---

ListView::ListView(const Control& model, QWidget* parent, std::function<std::vector<std::string>()> items,
                   std::function<int()> selected, std::function<void(int)> on_click,
                   std::function<void(int)> on_double_click)
    : ControlView(model, new QListWidget(parent)), list_(static_cast<QListWidget*>(widget())),
      items_(std::move(items)), selected_(std::move(selected)) {
  list_->setObjectName(Q(model.name));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  if (on_click) {
    QObject::connect(list_, &QListWidget::itemClicked, list_,
                     [this, f = std::move(on_click)](QListWidgetItem* item) { f(list_->row(item)); });
  }
  if (on_double_click) {
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_,
                     [this, f = std::move(on_double_click)](QListWidgetItem* item) { f(list_->row(item)); });
  }
}

void ListView::Render(const DesignScale& scale, bool rescaled) {
  if (RenderPlace(scale, rescaled) || rescaled) list_->setFont(scale.WindowFont());
  const QSignalBlocker block(list_);
  // items_ is called without a check, unlike selected_, so the list needs a real function for it;
  // an empty one throws std::bad_function_call.
  std::vector<std::string> items = items_();
  if (items != shown_items_) {
    shown_items_ = std::move(items);
    list_->clear();
    for (const auto& item : shown_items_) list_->addItem(Q(item));
  }
  // Row -1 stands for no current row. clear() drops the current row, so it is set again after a
  // refill.
  const int row = selected_ ? selected_() : -1;
  if (list_->currentRow() != row) list_->setCurrentRow(row);
  RenderVisibility();
}

// --- PictureView ---

PictureView::PictureView(const TPicture& model, QWidget* parent, const QString& resource)
    : ControlView(model, new SvgPicture(resource, parent)) {
  widget()->setObjectName(Q(model.name));
}

void PictureView::Render(const DesignScale& scale, bool rescaled) {
  RenderPlace(scale, rescaled);
  RenderVisibility();
}

}  // namespace tvu::gui
