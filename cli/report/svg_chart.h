#pragma once
// Bar charts as inline SVG text: no script and nothing from elsewhere, so a page that holds them
// shows the same in any browser, offline.
#include <string>
#include <string_view>
#include <vector>

namespace tvu::report {

struct Bar {
  std::string label;
  double value = 0;
  std::string value_text;  // shown at the bar's end
  std::string color;       // a CSS colour: "#2e7d32"
  std::string rest_color;  // RowChart: the rest of the row in this colour (empty: a grey track)
};

// Text made safe for HTML and SVG, as element content and in quoted attributes.
std::string EscapeXml(std::string_view text);

// Bars standing side by side over a time axis; every few labels are shown so that none overlap.
std::string ColumnChart(const std::vector<Bar>& bars, const std::string& title, const std::string& y_title);
// One row per bar, each with its label at the left; `max` is the length of a full row.
std::string RowChart(const std::vector<Bar>& bars, double max, const std::string& title);

}  // namespace tvu::report
