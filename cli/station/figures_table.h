#pragma once
// The figures at the end of a station, below its table: per port the resends per unit, the idle
// time and the cable warning, then the station's line.
#include <ostream>
#include <string>
#include <vector>

#include "station/station_figures.h"

namespace tvu {

void PrintStationFigures(std::ostream& out, const StationFigures& figures, const std::vector<std::string>& ports,
                         StationFigures::Clock::time_point now);

}  // namespace tvu
