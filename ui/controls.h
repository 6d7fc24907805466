#pragma once
// Control models: the stand-in for the old widget toolkit. The engine and the window logic set
// their properties; a front end (the Qt view, the command line) renders or prints them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvu {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 128, 0};

struct Font {
  std::string name = "Arial";
  int height_px = 13;   // design height in pixels (the window's font is Arial 13 px)
  int size_pt = 0;      // a size in points set at run time; 0 = the design height applies
  Rgb color = kBlack;
  bool bold = false;
  bool italic = false;
};

enum class Align { Left, Center, Right };

// Place within the parent, in design pixels.
struct Place {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Control {
  std::string name;
  std::string parent;   // name of the parent control; empty for the window itself
  Place place;
  bool visible = true;
};

struct TLabel : Control {
  std::string caption;
  Font font;
  Align align = Align::Left;
  bool word_wrap = false;
};

struct TButton : Control {
  std::string caption;
  bool has_glyph = false;
};

struct TGroupBox : Control {
  std::string caption;
};

struct TMemo : Control {
  std::vector<std::string> lines;
  Font font;
  bool vertical_scroll_bar = false;

  void Add(const std::string& line) { lines.push_back(line); }
  // Overwrites the last line (adds one when the memo is empty).
  void ReplaceLast(const std::string& line) {
    if (lines.empty()) lines.push_back(line); else lines.back() = line;
  }
  // The whole text := s (one line).
  void SetText(const std::string& s) { lines.assign(1, s); }
  void Clear() { lines.clear(); }
};

struct TGauge : Control {
  int progress = 0;
  int max_value = 100;
};

struct TComboBox : Control {
  std::vector<std::string> items;
  int item_index = -1;   // selected item, -1 for none
  std::string text;      // what the box shows (editable)
  int drop_down_count = 8;

  // Selects the item whose text equals s; none selected (empty text) when no item equals it.
  void SelectText(const std::string& s);
  void SelectIndex(int i);
};

struct TEdit : Control {
  std::string text;
  std::function<void()> on_change;
  void SetText(const std::string& s) {
    text = s;
    if (on_change) on_change();
  }
};

struct TPicture : Control {
  std::string resource;  // name of the built-in picture
};

}  // namespace tvu
