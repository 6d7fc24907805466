#pragma once
// The report's three forms: text for a terminal, one JSON object for scripts, and one
// self-contained HTML page with its charts drawn as inline SVG.
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "report/report_figures.h"

namespace tvu::report {

void PrintText(std::ostream& out, const Figures& f);
nlohmann::ordered_json ReportJson(const Figures& f);
// The whole page; `title` names what the report covers (the files read).
std::string ReportHtml(const Figures& f, const std::string& title);

// "97.5 %"
std::string Percent(double value);

}  // namespace tvu::report
