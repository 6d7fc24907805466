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
// Units per hour while at least one unit was being flashed; 0 when that time is not known.
double WorkingRate(const Figures& f);
// "1 h 52 min", "1 min 52 s", "40 s"
std::string DurationText(std::int64_t seconds);
// "from 2026-12-22T09:15:02+01:00 to 2026-12-22T17:30:40+01:00", or "at ..." for one start time.
std::string StartedSpan(const Figures& f);

}  // namespace tvu::report
