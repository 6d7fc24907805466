#include "forward/forward_state.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/byte_file.h"
#include "record/sha256.h"

namespace tvu {

std::string ForwardStatePath(const std::string& record_path, const std::string& target_url) {
  Sha256 digest;
  digest.Add(target_url);
  return record_path + ".forwarded-" + digest.HexDigest().substr(0, 12);
}

ForwardState LoadForwardState(const std::string& state_path) {
  ForwardState s;
  std::ifstream in(state_path, std::ios::binary);
  if (!in) return s;
  std::stringstream text;
  text << in.rdbuf();
  const auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) return s;
  const auto number = [&j](const char* key) -> std::int64_t {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return 0;
    const std::int64_t v = it->get<std::int64_t>();
    return v < 0 ? 0 : v;
  };
  s.offset = number("offset");
  s.confirmed = number("confirmed");
  return s;
}

void SaveForwardState(const std::string& state_path, const std::string& target_url, const ForwardState& state) {
  nlohmann::ordered_json j;
  j["to"] = target_url;
  j["offset"] = state.offset;
  j["confirmed"] = state.confirmed;
  WriteFileWhole(state_path, j.dump() + "\n");
}

}  // namespace tvu
