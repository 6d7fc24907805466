#pragma once
// Views of the control models: each owns one Qt widget and copies its model's properties into it
// on Render(). Widgets only ever show the models; what the operator types or picks goes back into
// the model (combo boxes, edits) or to a handler (buttons, lists) through the callbacks.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "qt/design_scale.h"
#include "ui/controls.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tvu::gui {

Qt::Alignment AlignmentFor(Align a);
QColor ColorFor(const Rgb& c);
bool SameFont(const Font& a, const Font& b);

// A label's text in its fixed box: the font shrinks (to no less than `min_fraction` of its size)
// until the text fits, and a one-line text may wrap when the box is high enough for two lines;
// text that still does not fit is elided in the middle (single line) and `elided` is set, so the
// view can offer the whole text as a tooltip.
struct FittedText {
  QFont font;
  QString text;
  bool elided = false;
  bool wrapped = false;  // shown on several lines (asked for, or the only way it fits)
};
FittedText FitText(const QFont& base, const QSize& box, const QString& text, int flags,
                   double min_fraction = 0.72);

class ControlView {
 public:
  ControlView(const Control& model, QWidget* widget) : control_(model), widget_(widget) {}
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  QWidget* widget() const { return widget_; }
  const Control& control() const { return control_; }
  // Copies the model into the widget; after a change of scale, places and fonts are set anew.
  virtual void Render(const DesignScale& scale, bool rescaled) = 0;

 protected:
  // Place and visibility; true when the geometry changed.
  bool RenderPlace(const DesignScale& scale, bool rescaled);
  void RenderVisibility();

 private:
  const Control& control_;
  QWidget* widget_;
  Place shown_place_{-1, -1, -1, -1};
};

class LabelView final : public ControlView {
 public:
  LabelView(const TLabel& model, QWidget* parent);
  QLabel* label() const { return label_; }
  // A label without a design size (0 × 0) is as wide as its text, up to this many design pixels
  // (0: no limit), and one line high.
  void SetAutoWidthLimit(int design_px) { auto_width_limit_ = design_px; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  const TLabel& model_;
  QLabel* label_;
  std::string shown_caption_;
  Font shown_font_;
  Align shown_align_ = Align::Left;
  bool shown_wrap_ = false;
  bool fitted_ = false;
  int auto_width_limit_ = 0;
};

class ButtonView final : public ControlView {
 public:
  ButtonView(const TButton& model, QWidget* parent, std::function<void()> on_click);
  QPushButton* button() const { return button_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  const TButton& model_;
  QPushButton* button_;
  std::string shown_caption_;
};

class GroupBoxView final : public ControlView {
 public:
  GroupBoxView(const TGroupBox& model, QWidget* parent);
  QGroupBox* box() const { return box_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  const TGroupBox& model_;
  QGroupBox* box_;
  std::string shown_caption_;
};

class MemoView final : public ControlView {
 public:
  MemoView(const TMemo& model, QWidget* parent);
  QPlainTextEdit* edit() const { return edit_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  void SyncLines();
  const TMemo& model_;
  QPlainTextEdit* edit_;
  std::vector<std::string> shown_lines_;
  bool synced_ = false;
  bool font_stale_ = true;  // placed or rescaled since the font was last set
};

class GaugeView final : public ControlView {
 public:
  GaugeView(const TGauge& model, QWidget* parent);
  QProgressBar* bar() const { return bar_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  const TGauge& model_;
  QProgressBar* bar_;
};

// An editable drop-down list: what the operator types or picks is written into the model at
// once. A list that is not editable hands the picked entry to `on_pick` instead.
class ComboView final : public ControlView {
 public:
  ComboView(TComboBox& model, QWidget* parent, bool editable, std::function<void(int)> on_pick = {});
  QComboBox* combo() const { return combo_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  TComboBox& model_;
  QComboBox* combo_;
  std::vector<std::string> shown_items_;
  bool editable_;
};

class EditView final : public ControlView {
 public:
  // `on_edited` runs after a change the operator made has been written into the model.
  EditView(TEdit& model, QWidget* parent, std::function<void()> on_edited);
  QLineEdit* edit() const { return edit_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  TEdit& model_;
  QLineEdit* edit_;
};

// A list of texts (the file chooser's file and directory lists).
class ListView final : public ControlView {
 public:
  ListView(const Control& model, QWidget* parent, std::function<std::vector<std::string>()> items,
           std::function<int()> selected, std::function<void(int)> on_click,
           std::function<void(int)> on_double_click);
  QListWidget* list() const { return list_; }
  void Render(const DesignScale& scale, bool rescaled) override;

 private:
  QListWidget* list_;
  std::function<std::vector<std::string>()> items_;
  std::function<int()> selected_;
  std::vector<std::string> shown_items_;
};

class PictureView final : public ControlView {
 public:
  PictureView(const TPicture& model, QWidget* parent, const QString& resource);
  void Render(const DesignScale& scale, bool rescaled) override;
};

}  // namespace tvu::gui
