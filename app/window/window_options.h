#pragma once
// The window program's command line, the same for the Qt window and the Win32 window: one
// parser, one set of defaults. What differs is what the host can do: the Qt window hands options
// it does not know to its toolkit ("-platform offscreen") and can start a virtual unit on a
// pseudo-terminal; the Win32 window has neither.
#include <string>
#include <vector>

namespace tvu {

struct WindowOptions {
  std::string data_dir;           // --data-dir
  bool simulate = false;          // --simulate: COM1 is a virtual unit in this process
  bool simulate_jumpers = false;  // --simulate-jumpers: the virtual unit has the bootstrap jumpers fitted
  bool sim_pacing = true;         // the virtual unit's bytes take their time on the line
  bool fast_transfer = false;     // --fast: each block request is answered when it arrives
  std::string settings_dir;       // where TVUflash.set lives (empty: the per-user settings directory)
  std::string program_path;       // the program file (the portable data directory, the help topics)
  std::string screenshot_dir;     // hidden: drive a tour of the window and save its pictures here
  bool version = false;           // --version: print the version and end
  std::string record;             // --record FILE: one JSON line per unit run
  std::string on_record;          // --on-record COMMAND: run after each unit's record
  std::string forward;            // --forward URL: each record also to the factory's database or receiver
  double on_record_timeout = 30;  // --on-record-timeout SECONDS
  int reconnect_within = 30;      // --reconnect-within SECONDS: wait for a line lost in the block transfer
  std::string require_signature;  // --require-signature KEY: only inputs signed with this minisign key
  std::string signature;          // --signature FILE: the input's signature (default: the input + .minisig)
  bool ask_serial = false;        // --ask-serial: the unit's serial number is asked before each unit
  std::string serial_pattern;     // --serial-pattern REGEX: ... and must match this whole (asks for it too)
  std::string station;            // --station PROFILE: open the station view with this profile (its path
                                  // only: the view reads it with LoadStationProfile, station/station_profile.h)
};

// What the window program's host offers beyond the common options.
struct WindowHost {
  // Words that are not ours ("-platform offscreen") go to the window toolkit; else they are refused.
  bool toolkit_takes_other_words = false;
  // --simulate can start a virtual unit inside the program (it needs a pseudo-terminal).
  bool virtual_unit = false;
  // "/?" asks for the usage, as Windows programs take it.
  bool slash_question_is_help = false;
};

// Parses the command line; on a mistake returns false with the text to show in `error`.
// `help` is set for --help.
bool ParseWindowOptions(const std::vector<std::string>& args, const WindowHost& host, WindowOptions& out,
                        std::string& error, bool& help);
std::string WindowUsage(const WindowHost& host);

}  // namespace tvu
