#pragma once
// The record of one finished unit run: what went into which unit over which line, and how it
// ended, as one JSON object. `--record` appends it to a file, `--json` prints it; both read the
// typed outcome, never a caption.
#include <chrono>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "session/run_outcome.h"

namespace tvu {

// What the front end knows about the run beyond its outcome.
struct RecordSetup {
  std::string program;        // "tvuflash", "tvuflash-gui"
  std::string version;        // the program's version
  std::string host;           // the machine's name
  std::string port;           // the port's label: "COM3", "ttyUSB0"
  std::string device;         // the device it reached: "/dev/ttyUSB0", "COM3"
  std::string port_path;      // the port's stable path: its USB slot's /dev/serial/by-path name, else the device
  std::string usb_serial;     // the USB adapter's serial number (empty: not on USB, or it has none)
  std::string unit_serial;    // the unit's own serial number (empty: none was asked for)
  int baud = 0;
  std::string kind;           // "main" or "factory"
  std::string input;          // the input's absolute path (empty for a factory run)
  std::string input_sha256;   // its digest (empty: not known)
  // The input's minisign signature: checked only where --require-signature asks for it.
  bool signature_checked = false;
  std::string signature_key_id;           // the signer's key id as minisign prints it (empty: none seen)
  std::string signature_trusted_comment;  // the signed comment (empty: none seen)
};

// The wall-clock span of the run.
struct RecordTimes {
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point ended;
};

// True only when the unit's flash checksum was asked and equals the file's.
inline bool Verified(const RunOutcome& o) { return o.end == RunEnd::ChecksumsMatch; }
// The text the operator saw at the end: the failure text, or on success what it means.
std::string ResultMessage(const RunOutcome& o, std::string_view kind);
// The command line's final line: "Result: success, verified ..." / "Result: timeout: ...".
std::string ResultLine(const RunOutcome& o, std::string_view kind);

// The record's object (what the setup does not know is null), with a new record_id. Every field,
// its type and since which version: docs/record.schema.json.
nlohmann::ordered_json RunRecord(const RecordSetup& setup, const RunOutcome& outcome, const RecordTimes& times);

// A time as ISO 8601 in local time with its offset: "2026-12-22T09:15:02+01:00".
std::string IsoLocalTime(std::chrono::system_clock::time_point t);

}  // namespace tvu
