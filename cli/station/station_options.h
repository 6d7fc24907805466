#pragma once
// tvuflash station: several units on several ports at once, one window logic per port, all on
// one event loop in one process.
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "station/serial_rule.h"

namespace tvu {

struct StationOptions {
  // data_dir is the station's DATA: each port works in DATA/<port label>/. The run limits hold for
  // every unit; the record file gets one line per unit; --quiet shows only errors and the summary;
  // --json puts each unit's record on standard output as one line, and the rest on standard error.
  CommonOptions common;
  std::string input;
  std::vector<std::string> ports;  // COMn or device paths
  int simulate = 0;              // this many virtual units in the process instead of ports
  bool sim_pacing = true;
  double sim_adapter_latency_ms = 0;  // virtual units: a USB adapter's latency timer in front of each
  int sim_relink_after_block = 0;  // each virtual unit's line drops once at this block (0: never) ...
  double sim_relink_gap = 2;       // ... for this many seconds
  int baud = 38400;
  int count = 1;                 // units per port; 0: until Ctrl-C
  int tick_ms = 50;              // the timer's period; shorter only against a virtual unit without pacing
  // --profile FILE: the line's set-up; the options given on the command line (their long names,
  // "--count", and "input") override its keys.
  std::string profile;
  std::set<std::string> given;
  std::string profile_name;      // the profile's "name"
  std::string expected_sha256;   // the image must have this SHA-256 (empty: not checked)
  SerialRule serials;            // how each unit's serial number is had
};

int RunStationCommand(const StationOptions& o);

}  // namespace tvu
