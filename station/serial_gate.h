#pragma once
// What a station takes as a unit's serial number: text the line's pattern accepts, and (unless
// the line allows units to be flashed again) none already flashed with the station's image.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "station/flashed_index.h"
#include "station/serial_rule.h"
#include "station/serial_text.h"

namespace tvu {

struct SerialVerdict {
  std::string refusal;  // why the serial is not taken (empty: taken)
  std::string note;     // taken, but the operator should know: flashed before, again by --allow-reflash
};

class SerialGate {
 public:
  // `sha256`: the image's digest. Throws std::regex_error for a pattern that is no regex.
  SerialGate(const SerialRule& rule, std::string sha256);

  // The units flashed before, to be loaded from the record file before the first unit.
  FlashedIndex& flashed() { return flashed_; }
  SerialVerdict Check(const std::string& serial) const;
  // The unit of `serial` is being done on `port` from now on: no other port takes that serial
  // until it is released (its unit ended).
  void Claim(const std::string& serial, const std::string& port) { in_progress_[serial] = port; }
  void Release(const std::string& serial) { in_progress_.erase(serial); }
  // A record just written: a successful unit is flashed from now on.
  void Recorded(const nlohmann::ordered_json& record) { flashed_.Add(record); }

 private:
  SerialPattern pattern_;
  bool allow_reflash_;
  std::string sha256_;
  FlashedIndex flashed_;
  std::map<std::string, std::string> in_progress_;  // serial -> the port doing its unit
};

}  // namespace tvu
