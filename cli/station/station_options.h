#pragma once
// tvuflash station: several units on several ports at once, one window logic per port, all on
// one event loop in one process.
#include <string>
#include <vector>

#include "cli/commands.h"

namespace tvu {

struct StationOptions {
  CommonOptions common;          // data_dir is the station's DATA: each port works in DATA/<port label>/
  std::string input;
  std::vector<std::string> ports;  // COMn or device paths
  int simulate = 0;              // this many virtual units in the process instead of ports
  bool sim_pacing = true;
  int baud = 38400;
  int count = 1;                 // units per port; 0: until Ctrl-C
  int tick_ms = 50;              // the timer's period; shorter only against a virtual unit without pacing
  int give_up_after = 300;       // seconds of silence in the block transfer before a unit is given up; 0: never
  int max_resends = 25;          // times one block may be sent again in a row; 0: no limit
  std::string record;            // the record file (JSON Lines, one line per unit); empty: none
  bool quiet = false;            // only errors and the summary
  bool json = false;             // standard output: each unit's record as one JSON line, nothing else
};

int RunStationCommand(const StationOptions& o);

}  // namespace tvu
