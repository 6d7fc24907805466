#pragma once
// Views of the control models over Win32 controls: each owns one child window and copies its
// model's properties into it on Render(). Child windows only ever show the models; what the
// operator types or picks goes back into the model (combo boxes, edits) or to a handler (buttons,
// lists) through the callbacks. Every child window is a child of the form's own window, placed at
// its design place plus its parents' (a group box is drawn, not a parent window), so that the
// controls' notifications all reach the form.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "win32/scale.h"

namespace tvu::win32 {

// Registers the window classes of the gauge and the logo (once per process).
void RegisterViewClasses();

class ControlView {
 public:
  ControlView(const Control& model, const ControlView* parent) : control_(model), parent_(parent) {}
  virtual ~ControlView();
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  HWND hwnd() const { return hwnd_; }
  const Control& control() const { return control_; }
  // Shown when the model and every parent are visible.
  bool Shown() const { return (always_shown_ || control_.visible) && (parent_ == nullptr || parent_->Shown()); }
  // Shown whatever the model says (a button this view always offers).
  void SetAlwaysShown() { always_shown_ = true; }
  // The design place within the form (the parents' places added).
  Place FormPlace() const;

  // Makes the child window; `id` is its control id in the form's notifications.
  virtual void Create(HWND owner, int id) = 0;
  // Copies the model into the window; after a change of scale, places and fonts are set anew.
  virtual void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) = 0;
  // A WM_COMMAND notification of this control.
  virtual void Command(int /*code*/) {}
  // WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT of this control: the brush, or nullptr for the default.
  virtual HBRUSH Colour(HDC /*dc*/) { return nullptr; }

 protected:
  void Make(HWND owner, int id, const wchar_t* window_class, DWORD style, DWORD ex_style = 0);
  // Place, font and visibility; true when the place changed.
  bool RenderPlace(const DesignScale& scale, POINT origin, bool rescaled, int extra_height = 0);
  // Moves the window to `r` (form pixels) unless it is there already; true when it moved.
  bool PlaceAt(const RECT& r, bool force);
  void RenderFont(HFONT font);
  void RenderVisibility();
  void RenderText(const std::string& text);

  HWND hwnd_ = nullptr;
  bool rendering_ = false;  // notifications caused by Render() itself are not the operator's

 private:
  const Control& control_;
  const ControlView* parent_;
  RECT shown_rect_{-1, -1, -1, -1};
  HFONT shown_font_ = nullptr;
  int shown_visible_ = -1;
  std::string shown_text_;
  bool text_set_ = false;
  bool always_shown_ = false;
};

class LabelView final : public ControlView {
 public:
  LabelView(const TLabel& model, const ControlView* parent) : ControlView(model, parent), model_(model) {}
  // A label without a design size (0 x 0) is as wide as its text, up to this many design pixels
  // (0: no limit), and one line high.
  void SetAutoWidthLimit(int design_px) { auto_width_limit_ = design_px; }
  // A path too long for the label keeps its start and its last folders, with "..." between.
  void SetPathEllipsis() { path_ellipsis_ = true; }
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  HBRUSH Colour(HDC dc) override;

 private:
  const TLabel& model_;
  DWORD shown_style_ = 0;
  Rgb shown_colour_;
  bool colour_set_ = false;
  int auto_width_limit_ = 0;
  bool path_ellipsis_ = false;
};

class ButtonView final : public ControlView {
 public:
  ButtonView(const TButton& model, const ControlView* parent, std::function<void()> on_click)
      : ControlView(model, parent), model_(model), on_click_(std::move(on_click)) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  void Command(int code) override;

 private:
  const TButton& model_;
  std::function<void()> on_click_;
};

class GroupBoxView final : public ControlView {
 public:
  GroupBoxView(const TGroupBox& model, const ControlView* parent) : ControlView(model, parent), model_(model) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;

 private:
  const TGroupBox& model_;
};

class MemoView final : public ControlView {
 public:
  MemoView(const TMemo& model, const ControlView* parent) : ControlView(model, parent), model_(model) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  HBRUSH Colour(HDC dc) override;

 private:
  const TMemo& model_;
  std::vector<std::string> shown_lines_;
  bool synced_ = false;
};

// A bar with the percentage written in its middle ("47%"), also the window's text.
class GaugeView final : public ControlView {
 public:
  GaugeView(const TGauge& model, const ControlView* parent) : ControlView(model, parent), model_(model) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  // The part filled, 0..1.
  double Fraction() const;

 private:
  const TGauge& model_;
};

// An editable drop-down list: what the operator types or picks is written into the model at
// once. A list that is not editable hands the picked entry to `on_pick` instead.
class ComboView final : public ControlView {
 public:
  ComboView(TComboBox& model, const ControlView* parent, bool editable, std::function<void(int)> on_pick = {})
      : ControlView(model, parent), model_(model), editable_(editable), on_pick_(std::move(on_pick)) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  void Command(int code) override;

 private:
  TComboBox& model_;
  bool editable_;
  std::function<void(int)> on_pick_;
  // What the box was last given (or the operator set in it): the model is written in again
  // only where it differs.
  std::vector<std::string> shown_items_;
  int shown_index_ = -1;
  std::string shown_box_text_;
  bool synced_ = false;
};

class EditView final : public ControlView {
 public:
  // `on_edited` runs after a change the operator made has been written into the model.
  EditView(TEdit& model, const ControlView* parent, std::function<void()> on_edited)
      : ControlView(model, parent), model_(model), on_edited_(std::move(on_edited)) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  void Command(int code) override;

 private:
  TEdit& model_;
  std::function<void()> on_edited_;
};

// A list of texts (the file chooser's file and directory lists).
class ListView final : public ControlView {
 public:
  ListView(const Control& model, const ControlView* parent, std::function<std::vector<std::string>()> items,
           std::function<int()> selected, std::function<void(int)> on_click, std::function<void(int)> on_double_click)
      : ControlView(model, parent), items_(std::move(items)), selected_(std::move(selected)),
        on_click_(std::move(on_click)), on_double_click_(std::move(on_double_click)) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
  void Command(int code) override;

 private:
  std::function<std::vector<std::string>()> items_;
  std::function<int()> selected_;
  std::function<void(int)> on_click_, on_double_click_;
  std::vector<std::string> shown_items_;
};

// The maker's logo, drawn with GDI.
class PictureView final : public ControlView {
 public:
  PictureView(const TPicture& model, const ControlView* parent) : ControlView(model, parent) {}
  void Create(HWND owner, int id) override;
  void Render(const DesignScale& scale, FontCache& fonts, POINT origin, bool rescaled) override;
};

// The views of one form: made in the design's order (later controls lie above earlier ones),
// each with its control id; the form's window procedure hands them their notifications.
class ViewSet {
 public:
  template <class View, class... Args>
  View* Add(Args&&... args) {
    auto view = std::make_unique<View>(std::forward<Args>(args)...);
    View* raw = view.get();
    views_.push_back(std::move(view));
    return raw;
  }
  // Makes every child window of `owner`, in the order they were added.
  void Create(HWND owner);
  void Render(const DesignScale& scale, POINT origin, bool rescaled);
  // Routes a WM_COMMAND; false when no view has that id.
  bool Command(int id, int code);
  HBRUSH Colour(HWND child, HDC dc);
  // The view of a control name (nullptr for none).
  ControlView* Find(const std::string& name) const;
  FontCache& fonts() { return fonts_; }

 private:
  static constexpr int kFirstId = 100;
  std::vector<std::unique_ptr<ControlView>> views_;
  FontCache fonts_;
};

}  // namespace tvu::win32
