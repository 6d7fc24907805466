#include "cli/report/report_command.h"

#include <exception>
#include <iostream>

#include "base/byte_file.h"
#include "cli/commands.h"
#include "report/report_figures.h"
#include "cli/report/report_output.h"
#include "report/report_records.h"

namespace tvu {
namespace {

int Usage(const std::string& text) {
  std::cerr << "error: " << text << std::endl;
  return kExitUsage;
}

// The page is written whole or not at all, never through a symbolic link.
void WritePage(const std::string& path, const std::string& page) {
  ByteFile out;
  out.Assign(path);
  out.RewriteOutput();
  try {
    out.Write(page.data(), page.size());
    out.Commit();
  } catch (...) {
    out.Discard();
    throw;
  }
}

}  // namespace

int RunReportCommand(const ReportOptions& o) {
  report::RecordFilter filter;
  if (!o.since.empty() && !(filter.since = report::ParseTime(o.since))) {
    return Usage("--since takes a day (2026-12-22) or a time (2026-12-22T09:00)");
  }
  if (!o.until.empty() && !(filter.until = report::ParseTime(o.until))) {
    return Usage("--until takes a day (2026-12-22) or a time (2026-12-22T17:30)");
  }
  filter.ports = o.ports;
  report::RecordSet records;
  try {
    records = report::ReadRecordFiles(o.files, filter);
  } catch (const std::exception& e) {
    return Usage(e.what());
  }
  const report::Figures figures = report::ComputeFigures(records);
  if (!o.html.empty()) {
    std::string title;
    for (const std::string& f : o.files) title += (title.empty() ? "" : ", ") + report::BaseName(f);
    try {
      WritePage(o.html, report::ReportHtml(figures, title));
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << std::endl;
      return kExitRunFailed;
    }
  }
  if (o.json) {
    std::cout << report::ReportJson(figures).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << std::endl;
  } else {
    report::PrintText(std::cout, figures);
    if (!o.html.empty()) std::cout << "\nReport page: " << o.html << std::endl;
  }
  return kExitOk;
}

}  // namespace tvu
