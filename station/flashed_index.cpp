#include "station/flashed_index.h"

#include <algorithm>

#include "base/line_reader.h"
#include "base/utf8_path.h"

#include <filesystem>
#include <system_error>

namespace tvu {
namespace {

// A record is some 650 characters; a line beyond this is no record of ours.
constexpr std::size_t kLongestLine = 64 * 1024;
// ... and a record with a serial and an image is at least this long.
constexpr std::uintmax_t kShortestRecord = 400;

}  // namespace

void FlashedIndex::Load(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(Utf8Path(path), ec)) return;
  // Room for the units at once, rather than grown (and every unit moved) again and again.
  const std::uintmax_t bytes = std::filesystem::file_size(Utf8Path(path), ec);
  if (!ec) expected_units_ = std::max<std::size_t>(expected_units_, static_cast<std::size_t>(bytes / kShortestRecord));
  LineReader reader(kLongestLine);
  reader.Open(path);
  std::string_view line;
  while (reader.Next(line)) {
    if (!reader.too_long()) AddLine(line);
  }
  reader.Close();
}

void FlashedIndex::AddLine(std::string_view line) {
  FlashFields f;
  if (!lines_.Read(line, f)) return;  // no record
  if (f.kind != "main" || f.result != "success") return;
  Note(f.unit_serial, f.input_sha256, f.started, f.port);
}

void FlashedIndex::Add(const nlohmann::ordered_json& r) {
  const auto text = [&r](const char* key) {
    const auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (text("kind") != "main" || text("result") != "success") return;
  Note(text("unit_serial"), text("input_sha256"), text("started"), text("port"));
}

std::uint32_t FlashedIndex::Intern(std::vector<std::string>& names, std::string_view name) {
  // Searched from the newest: a station's lines name the same few again and again.
  for (std::size_t i = names.size(); i-- > 0;) {
    if (names[i] == name) return static_cast<std::uint32_t>(i);
  }
  names.emplace_back(name);
  return static_cast<std::uint32_t>(names.size() - 1);
}

void FlashedIndex::Note(std::string_view serial, std::string_view sha256, std::string_view started,
                        std::string_view port) {
  if (serial.empty() || sha256.empty()) return;
  const std::uint32_t image = Intern(images_, sha256);
  if (units_.size() <= image) {
    units_.resize(image + 1);
    units_[image].reserve(expected_units_);
  }
  Earlier e{};
  e.started.fill(0);
  // "2027-01-03T14:02:11+01:00" -> "2027-01-03 14:02"
  const std::size_t n = std::min(started.size(), e.started.size());
  std::copy_n(started.begin(), n, e.started.begin());
  if (n > 10 && e.started[10] == 'T') e.started[10] = ' ';
  e.port = Intern(ports_, port);
  // The first success stays: that is when the unit was flashed with this image.
  if (units_[image].emplace(std::string(serial), e).second) ++size_;
}

const FlashedUnit* FlashedIndex::Find(const std::string& serial, const std::string& sha256) const {
  const auto image = std::find(images_.begin(), images_.end(), sha256);
  if (image == images_.end() || serial.empty()) return nullptr;
  const auto& units = units_[static_cast<std::size_t>(image - images_.begin())];
  const auto it = units.find(serial);
  if (it == units.end()) return nullptr;
  const auto end = std::find(it->second.started.begin(), it->second.started.end(), '\0');
  found_.started.assign(it->second.started.begin(), end);
  found_.port = ports_[it->second.port];
  return &found_;
}

std::string FlashedBeforeText(const std::string& serial, const FlashedUnit& earlier) {
  return "unit S/N " + serial + " was flashed with this image on " + earlier.started + " at " +
         (earlier.port.empty() ? std::string("an unnamed port") : earlier.port);
}

}  // namespace tvu
