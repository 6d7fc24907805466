#pragma once
// What the window checks of a unit's run when its line asks for it: with --require-signature KEY
// the chosen input's minisign signature (a file refused shows why in the file line and the run
// stays where it was); with --ask-serial or --serial-pattern the unit's serial number, typed or
// scanned into the serial field before Start Upload, checked against the pattern and against the
// units the --record file says were flashed with this image (the operator is asked before one is
// flashed again). What was checked goes into the unit's record.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/window/window_options.h"
#include "image/signature/image_signature.h"
#include "record/run_record.h"
#include "station/flashed_index.h"
#include "station/serial_text.h"

namespace tvu {

class UnitChecks {
 public:
  // Throws std::regex_error for a pattern that is no regex, std::runtime_error when the
  // signature check's library cannot be used.
  explicit UnitChecks(const WindowOptions& options);

  // A serial number is asked before each unit: the window shows its serial field.
  bool asks_serial() const { return asks_serial_; }
  bool checks_signature() const { return !key_.empty(); }

  // Why the chosen input is refused; empty when it may be used (no key required, or its signature
  // is good).
  std::string InputRefusal(const std::string& path);
  // Why the unit is not started with `serial` (the field's text) and an input of `input_path`;
  // empty when it may be. `ask` puts a yes/no question to the operator.
  std::string StartRefusal(const std::string& serial, const std::string& input_path,
                           const std::function<bool(const std::string&)>& ask);
  // The record of the run started last learns its serial and what its input's signature said.
  void CompleteRecord(RecordSetup& setup) const;
  // A record written: a unit flashed from now on is known as flashed.
  void Recorded(const nlohmann::ordered_json& record) { flashed_.Add(record); }

 private:
  std::string key_;
  std::string signature_file_;
  SignatureCheck checked_;
  std::string checked_path_;
  bool asks_serial_ = false;
  SerialPattern pattern_;
  std::string record_path_;
  bool flashed_loaded_ = false;
  FlashedIndex flashed_;
  std::string serial_;  // the serial the last run was started with
};

}  // namespace tvu
