#include "cli/station/station_serials.h"

namespace tvu {

std::optional<StationSerials> PrepareStationSerials(const SerialRule& rule, const std::string& sha256,
                                                    const std::string& record_path, std::size_t ports) {
  if (!rule.wanted()) return std::nullopt;
  StationSerials s;
  if (!rule.serials_file.empty()) {
    s.feed = std::make_unique<SerialFeed>(SerialFeed::FromFile(rule.serials_file));
  } else {
    s.input = std::make_unique<StandardInputLines>();
    StandardInputLines* input = s.input.get();
    s.feed = std::make_unique<SerialFeed>([input](std::vector<std::string>& lines) { return input->Poll(lines); });
  }
  for (std::size_t i = 0; i < ports; ++i) s.sources.push_back(std::make_unique<SerialSource>(s.feed.get()));
  s.gate = std::make_unique<SerialGate>(rule, sha256);
  if (!record_path.empty()) s.gate->flashed().Load(record_path);
  return s;
}

}  // namespace tvu
