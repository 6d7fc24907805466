/*
 * Draws bar charts by writing SVG elements into a string with computed coordinates. Both charts
 * use a fixed width of 760 units in the viewBox, and the page's style stretches them to the space
 * there is. SVG paints in the order of the text and its y axis points down, so backgrounds are
 * written before bars and heights are subtracted from the bottom line. Labels, titles and colours
 * are escaped here, so callers pass them raw.
 */
#include "cli/report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tvu::report {
namespace {

// One decimal is a tenth of a chart unit, fine enough for positions, and it keeps the page small.
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// A round top for the axis: 1, 2 or 5 times a power of ten, at least `v`.
double NiceCeiling(double v) {
  // Also keeps zero and negative values away from log10, and gives callers a top they can divide
  // by.
  if (v <= 0) return 1;
  // `p` is the power of ten at or below `v`. For 37 it is 10, and 10 and 20 are too small, so the
  // top is 50; for 7 it is 1 and the top is 10.
  const double p = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * p >= v) return m * p;
  }
  // Catches a value that floating-point rounding leaves just above the last step.
  return 10 * p;
}

// `extra` is put into the tag as it stands, so it must be ready-made attributes with a leading
// blank and never a text from outside; only `text` is escaped.
std::string Text(double x, double y, const std::string& text, const char* anchor, const char* extra = "") {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
         EscapeXml(text) + "</text>";
}

}  // namespace

// Looks at each input character once, so the "&" of an entity just written is not escaped again.
// Calling it twice on the same text would do that.
std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters have no place in a page; a record's texts should hold none.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          // A line end becomes a blank as well; only the tab is kept. The unsigned comparison lets
          // the bytes of UTF-8 letters through.
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string ColumnChart(const std::vector<Bar>& bars, const std::string& title, const std::string& y_title) {
  const double width = 760, height = 280, left = 70, right = 16, top = 36, bottom = 56;
  const double plot_w = width - left - right, plot_h = height - top - bottom;
  double max = 0;
  for (const Bar& b : bars) max = std::max(max, b.value);
  // At least 1 even with no bars or only zeros, so the division for the bar heights further down
  // is defined.
  const double top_value = NiceCeiling(max);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + Num(width) + " " +
                  Num(height) + "\" role=\"img\" aria-label=\"" + EscapeXml(title) + "\">";
  s += Text(width / 2, 22, title, "middle", " class=\"title\"");
  for (int i = 0; i <= 4; ++i) {
    // i = 0 is the bottom line and i = 4 the top one, since a smaller y is higher up.
    const double y = top + plot_h - plot_h * i / 4;
    s += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(width - right) + "\" y2=\"" + Num(y) +
         "\" class=\"grid\"/>";
    const double tick = top_value * i / 4;
    // Whole ticks are written without a decimal: a top of 50 gives 0, 12.5, 25, 37.5 and 50.
    s += Text(left - 6, y + 4, tick == std::floor(tick) ? std::to_string(static_cast<long long>(tick)) : Num(tick), "end");
  }
  // The title is turned around its own anchor point, so the rotation centre has to repeat the x
  // and y passed to Text. The temporary string behind c_str() lives until the call is over.
  s += Text(12, top + plot_h / 2, y_title, "middle", (" transform=\"rotate(-90 12 " + Num(top + plot_h / 2) + ")\"").c_str());
  if (!bars.empty()) {
    const double step = plot_w / static_cast<double>(bars.size());
    const double bar_w = std::max(1.0, step * 0.8);
    // Allows about 70 units of width per label. The plot is 674 wide, so 100 bars give 7000 / 674
    // = 10.4, rounded up to 11: every eleventh bar is labelled, and the others still show their
    // label as a tooltip.
    const std::size_t label_every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(bars.size() * 70.0 / plot_w)));
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const Bar& b = bars[i];
      const double h = plot_h * b.value / top_value;
      const double x = left + step * static_cast<double>(i) + (step - bar_w) / 2;
      s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(top + plot_h - h) + "\" width=\"" + Num(bar_w) + "\" height=\"" +
           Num(h) + "\" fill=\"" + EscapeXml(b.color) + "\"><title>" + EscapeXml(b.label + ": " + b.value_text) +
           "</title></rect>";
      if (i % label_every == 0) s += Text(x + bar_w / 2, top + plot_h + 18, b.label, "middle", " class=\"small\"");
    }
  }
  // Written after the bars, so that the axis line lies over their feet.
  s += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(top + plot_h) + "\" x2=\"" + Num(width - right) + "\" y2=\"" +
       Num(top + plot_h) + "\" class=\"axis\"/>";
  return s + "</svg>";
}

std::string RowChart(const std::vector<Bar>& bars, double max, const std::string& title) {
  const double width = 760, row = 26, top = 36, left = 190, right = 120;
  // The height grows with the rows: three bars need 36 + 3 * 26 + 12 = 126 units.
  const double height = top + row * static_cast<double>(bars.size()) + 12;
  const double plot_w = width - left - right;
  if (max <= 0) max = 1;
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + Num(width) + " " +
                  Num(height) + "\" role=\"img\" aria-label=\"" + EscapeXml(title) + "\">";
  s += Text(width / 2, 22, title, "middle", " class=\"title\"");
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const double y = top + row * static_cast<double>(i);
    // The clamp keeps a bar inside its row, whatever the value: over a plot of 450 units, 60 of
    // 100 gives 270, and 130 of 100 stops at 450.
    const double w = plot_w * std::clamp(b.value / max, 0.0, 1.0);
    s += Text(left - 8, y + row * 0.65, b.label, "end");
    // The full-length background comes first and the bar is painted over its left part, so what
    // stays visible is the rest of the row.
    s += "<rect x=\"" + Num(left) + "\" y=\"" + Num(y + 4) + "\" width=\"" + Num(plot_w) + "\" height=\"" +
         Num(row - 8) + (b.rest_color.empty() ? std::string("\" class=\"track\"/>") : "\" fill=\"" + EscapeXml(b.rest_color) + "\"/>");
    s += "<rect x=\"" + Num(left) + "\" y=\"" + Num(y + 4) + "\" width=\"" + Num(w) + "\" height=\"" + Num(row - 8) +
         "\" fill=\"" + EscapeXml(b.color) + "\"><title>" + EscapeXml(b.label + ": " + b.value_text) + "</title></rect>";
    s += Text(left + plot_w + 8, y + row * 0.65, b.value_text, "start");
  }
  return s + "</svg>";
}

}  // namespace tvu::report
