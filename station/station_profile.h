#pragma once
// A station profile: one small JSON file that holds what a production line is set up with (the
// image and its SHA-256, the ports or virtual units, the line speed, the limits, where records
// go, the serial-number rule, the window's sounds and production mode). `tvuflash station
// --profile FILE` and `tvuflash-gui --station FILE` read the same file; every key and its type:
// docs/station-profile.md and docs/station-profile.schema.json.
//
// A profile is refused whole, before any port opens, with the file, the line and the reason:
// JSON that does not parse, a key it does not know, a value of the wrong type or out of range,
// an image that is not there or whose SHA-256 is not the one the profile names. Relative paths
// are taken from the profile's own folder, whatever the current directory. Nothing in a profile
// is run but its `on_record` command, which runs as --on-record does.
#include <optional>
#include <string>
#include <vector>

#include "station/serial_rule.h"

namespace tvu {

struct StationProfile {
  std::string path;   // the profile file, as a whole path
  std::string name;   // "Line 3" (empty: none)
  // The image every unit gets, as a whole path (empty: the profile names none, the command line
  // must), and its SHA-256 in lower-case hex (empty: not checked).
  std::string image;
  std::string image_sha256;
  // The ports (COMn or device paths), or a number of virtual units: at most one of them.
  std::vector<std::string> ports;
  int simulate = 0;
  // The keys of the command line's options; unset where the profile does not say.
  std::optional<int> baud;
  std::optional<bool> fast;
  std::optional<bool> capture;
  std::optional<int> count;
  std::optional<int> give_up_after;
  std::optional<int> max_resends;
  std::optional<int> reconnect_within;
  std::optional<double> on_record_timeout;
  std::string record;             // a whole path, "-" (standard output) or empty
  std::string forward;            // postgresql://... or https://... (empty: none)
  std::string on_record;          // the operator's command (empty: none)
  std::string data_dir;           // a whole path (empty: the usual data directory)
  std::string require_signature;  // the minisign public key file, a whole path (empty: none)
  std::string signature;          // the image's signature file (empty: the image + .minisig)
  bool has_serials = false;       // the profile has a "serials" object
  SerialRule serials;             // its file a whole path
  bool sounds = true;             // the window sounds a pass and a fail
  bool locked = false;            // the window runs in production mode
};

// Reads and checks the profile at `path` (the image's SHA-256 included). False when it is
// refused: `error` then says "FILE:LINE: reason" (or "FILE: reason" where no line is to blame).
bool LoadStationProfile(const std::string& path, StationProfile& profile, std::string& error);

// The window's header in production mode: "Line 3 — demo-firmware.h86, SHA-256 1a2b3c4d…".
std::string ProfileHeadline(const StationProfile& profile);

}  // namespace tvu
