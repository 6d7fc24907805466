#pragma once
// The station's figures strip above the tiles: a caption and a value per cell, as plain values
// (repainted only when they change).
#include <string>
#include <vector>

namespace tvu::win32 {

struct StationNumbers {
  int units = 0;
  double per_hour = 0;            // since the start
  double per_hour_last_ten = 0;
  double first_pass_yield = 0;    // percent
  std::vector<std::string> flagged;  // ports whose cable or adapter is suspect
  int records_written = 0;
  int records_waiting = -1;       // for the forward target; -1: records go to no other place
};

struct FigureCell {
  std::string caption;
  std::string value;
  bool warn = false;  // shown in amber: ports are flagged, records are waiting
  friend bool operator==(const FigureCell&, const FigureCell&) = default;
};

std::vector<FigureCell> FigureCells(const StationNumbers& n);

}  // namespace tvu::win32
