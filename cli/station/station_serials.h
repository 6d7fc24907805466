#pragma once
// The station's serial numbers, when its line asks for them: the feed its ports take them from
// (standard input with --ask-serial, the --serials file), one source per port, and the gate that
// checks each against the pattern and the units the record file says were flashed already.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/station/standard_input_lines.h"
#include "station/serial_gate.h"
#include "station/serial_rule.h"
#include "station/serial_source.h"

namespace tvu {

struct StationSerials {
  std::unique_ptr<StandardInputLines> input;
  std::unique_ptr<SerialFeed> feed;
  std::vector<std::unique_ptr<SerialSource>> sources;
  std::unique_ptr<SerialGate> gate;
};

// For `ports` ports flashing the image of `sha256`, the earlier units read from `record_path`
// (empty: none). Empty when the rule asks for no serials; throws FileError when a file cannot be
// read.
std::optional<StationSerials> PrepareStationSerials(const SerialRule& rule, const std::string& sha256,
                                                    const std::string& record_path, std::size_t ports);

}  // namespace tvu
