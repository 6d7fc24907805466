#pragma once
// The one way this program turns a JSON value into text, for the record file and every --json
// output alike: one line (control characters are escaped, so no line end of its own), and a
// text that is not valid UTF-8 (a garbled unit reply, a file or port name with such a byte) has
// each bad byte replaced by U+FFFD rather than refused.
#include <string>

#include <nlohmann/json.hpp>

namespace tvu {

std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace tvu
