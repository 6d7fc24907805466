#pragma once
// The subcommands of the command line. Each returns the process exit status:
// 0 success, 1 the run ended in a failure, 2 usage or input errors, 130 stopped by Ctrl-C.
#include <cstdint>
#include <string>

#include "session/run_limits.h"
#include "station/serial_rule.h"

namespace tvu {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 130;

// The command line gives up on a unit silent for five minutes, or on a block refused more than
// 25 times in a row; 0 is no limit (the window's way).
inline constexpr RunLimits kCommandLineLimits{300, 25};
// upload and station wait this long for a line lost in the block transfer to come back.
inline constexpr int kReconnectWithinDefault = 30;

struct CommonOptions {
  std::string program_path;   // argv[0] resolved
  std::string data_dir;       // --data-dir
  std::string output_dir;     // -o/--output-dir: where converted files go (empty: see cli/output_dir.h)
  bool capture = false;       // --capture
  bool verbose = false;       // -v: the capture log's lines traced live on standard error
  bool remember_port = true;  // false when the port is a device path or the virtual unit
  bool fast_transfer = false; // --fast: each block request is answered when it arrives
  std::string port_name;      // a device given by its path: named so in the port reports
  // For scripts: the record file (--record), the run limits (--give-up-after, --max-resends)
  // and what is printed (--quiet: errors and the result line; --json: the result as JSON).
  std::string record;
  RunLimits limits{kCommandLineLimits};
  bool quiet = false;
  bool json = false;
  // --on-record COMMAND: run after each unit's record, for at most --on-record-timeout seconds.
  std::string on_record;
  double on_record_timeout = 30;
  // --forward URL: the records go on to this database or receiver as they are written.
  std::string forward;
  // --events: the run as JSON lines on standard output (cli/event_stream.h).
  bool events = false;
  // --require-signature KEY: only an input signed with this minisign public key (a key file or
  // the key's base64) is flashed; --signature FILE: its signature (default: the input + .minisig).
  std::string require_signature;
  std::string signature;
  // --unit-serial TEXT: the unit's own serial number, into its record; --serial-pattern,
  // --allow-reflash (and on the station --ask-serial, --serials FILE): the line's rule for them.
  std::string unit_serial;
  SerialRule serial_rule;
};

struct UploadOptions {
  CommonOptions common;
  std::string input;
  std::string port;           // COMn or a device path
  int baud = 38400;
  bool simulate = false;
  bool sim_pacing = true;
  double sim_block_write_ms = 0;
  double sim_adapter_latency_ms = 0;
  bool sim_adapter_refuses_low_latency = false;  // the modelled adapter's driver refuses the request
  int sim_relink_after_block = 0;  // the virtual unit's line drops at this block (0: never) ...
  double sim_relink_gap = 2;       // ... for this many seconds
  bool wait = false;          // --wait: Enter before "Start Upload"
};

struct FactoryOptions {
  CommonOptions common;
  std::string port;
  bool yes = false;
  bool simulate = false;
  bool stand_in_images = false;  // --stand-in-images: send the stand-ins to a real port all the same
  bool sim_pacing = true;
  double sim_block_write_ms = 0;
};

struct ConvertOptions {
  CommonOptions common;
  std::string input;
  int baud = 38400;
};

struct UnitCheckOptions {
  CommonOptions common;
  std::string input;
  std::string port;           // COMn or a device path
  bool simulate = false;      // --simulate: a virtual unit flashed with the input, its application running
};

int RunUploadCommand(const UploadOptions& o);
int RunCheckCommand(const UnitCheckOptions& o);
int RunFactoryCommand(const FactoryOptions& o);
int RunConvertCommand(const ConvertOptions& o);
int RunInfoCommand(const std::string& path, const CommonOptions& common = {});

}  // namespace tvu
