#include "cli/report/report_command.h"

#include <atomic>
#include <exception>
#include <iostream>

#include "base/byte_file.h"
#include "cli/commands.h"
#include "report/report_figures.h"
#include "cli/report/report_output.h"
#include "report/record_files.h"
#include "report/report_records.h"
#include "report_db/database_figures.h"
#include "cli/stop_signal.h"

namespace tvu {
namespace {

// Set by Ctrl-C, a termination request, a hang-up or a closed output.
std::atomic<bool> g_report_stop{false};

int Usage(const std::string& text) {
  std::cerr << "error: " << text << std::endl;
  return kExitUsage;
}

int Stopped() {
  std::cerr << "error: stopped before the report was written" << std::endl;
  return kExitStopped;
}

// The page is written whole or not at all, never through a symbolic link.
void WritePage(const std::string& path, const std::string& page) { WriteFileWhole(path, page); }

// The figures as text, JSON or a page, whichever the records came from.
int WriteReport(const ReportOptions& o, const report::Figures& figures, const std::string& title);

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
  filter.hosts = o.hosts;
  filter.unit_serials = o.unit_serials;
  for (const std::string& serial : o.unit_serials) {
    if (serial.empty()) return Usage("--unit-serial takes a unit's serial number");
  }
  if (o.files.size() == 1 && report::IsDatabaseAddress(o.files[0])) {
    // The factory's records table: the server counts, the same outputs follow.
    report::Figures figures;
    try {
      figures = report::ComputeDatabaseFigures(o.files[0], filter);
    } catch (const std::invalid_argument& e) {
      return Usage(e.what());
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << std::endl;
      return kExitRunFailed;
    }
    return WriteReport(o, figures, "the factory's records");
  }
  // Reading a year of records takes a while: Ctrl-C ends it, as it would a wait on standard input.
  InstallStopSignals(g_report_stop);
  report::RecordSummary records;
  try {
    records = report::ReadRecordFiles(o.files, filter, &g_report_stop);
  } catch (const report::ReadingStopped& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return kExitStopped;
  } catch (const std::exception& e) {
    return Usage(e.what());
  }
  if (g_report_stop) return Stopped();
  const report::Figures figures = report::ComputeFigures(records);
  records = report::RecordSummary();  // its memory freed for the outputs
  if (g_report_stop) return Stopped();
  std::string title;
  for (const std::string& f : o.files) title += (title.empty() ? "" : ", ") + report::BaseName(f);
  return WriteReport(o, figures, title);
}

namespace {

int WriteReport(const ReportOptions& o, const report::Figures& figures, const std::string& title) {
  if (!o.html.empty()) {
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
  // A reader of the output that went away (SIGPIPE) or Ctrl-C while it was written.
  return g_report_stop ? kExitStopped : kExitOk;
}

}  // namespace

}  // namespace tvu
