#pragma once
// tvuflash report FILE...: what the record files say of the units, as text, JSON or a page; or
// tvuflash report postgresql://...: the same of the factory's records table.
#include <string>
#include <vector>

namespace tvu {

struct ReportOptions {
  std::vector<std::string> files;
  std::string since, until;         // a day (YYYY-MM-DD) or a time (YYYY-MM-DDTHH:MM[:SS][+HH:MM])
  std::vector<std::string> ports;
  std::vector<std::string> hosts;         // the records' "host"
  std::vector<std::string> unit_serials;  // the units' own serial numbers
  bool json = false;
  std::string html;                 // the page to write; empty: none
};

int RunReportCommand(const ReportOptions& o);

}  // namespace tvu
