#pragma once
// What the Win32 station runs: a station profile's settings with the window's own options over
// them, and the ports as the system's COM numbers.
#include <string>
#include <vector>

#include "session/run_limits.h"
#include "station/serial_rule.h"

namespace tvu::win32 {

struct StationPlan {
  std::string name;           // "Line 3"
  std::string profile_path;   // the profile it came from
  std::string image;          // the image's full path
  std::string image_sha256;   // what its SHA-256 must be (empty: not checked)
  std::vector<int> com_ports; // COM3 -> 3
  int baud = 38400;
  bool fast = false;
  int count = 1;              // units per port; 0: until stopped
  bool capture = false;       // each port writes its capture log
  RunLimits limits;
  std::string record;         // the record file (empty: none)
  std::string forward;        // where records go on to (empty: nowhere)
  std::string on_record;
  double on_record_timeout = 30;
  std::string data_dir;       // empty: the program's own data directory
  SerialRule serials;
  bool sounds = true;
  bool locked = false;
};

}  // namespace tvu::win32
