#include "station/flashed_index.h"

#include <algorithm>
#include <functional>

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

enum class Look { Absent, Null, Text, Unsure };

// A key's text with a searcher that skips ahead by the key's length where it can: a record line's
// text is mostly quotes and letters, which a first-character scan stops at again and again.
struct Key {
  explicit Key(std::string_view text) : text(text), searcher(text.begin(), text.end()) {}
  std::size_t Find(std::string_view line, std::size_t from) const {
    if (from >= line.size()) return std::string_view::npos;
    const auto at = std::search(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(), searcher);
    return at == line.end() ? std::string_view::npos : static_cast<std::size_t>(at - line.begin());
  }
  std::string_view text;
  std::boyer_moore_horspool_searcher<std::string_view::const_iterator> searcher;
};

const Key kPort("\"port\":"), kSerial("\"unit_serial\":"), kKind("\"kind\":"), kSha("\"input_sha256\":"),
    kResult("\"result\":"), kStarted("\"started\":"), kSuccess("\"success\"");

// A text field of a flat record line as the record file writes it (and `jq -c`): `"key":"value"`
// right after `{` or `,`. There it cannot lie inside another field's text, where every quote is
// escaped. A value with an escape, a number, or a key written with spaces around is Unsure: the
// line is then read whole by the JSON library. The search starts at `from` (the fields come in
// the writer's order) and goes round to the line's start.
Look FindText(std::string_view line, const Key& key, std::size_t& from, std::string_view& value) {
  std::size_t at = key.Find(line, from);
  while (at != std::string_view::npos && (at == 0 || (line[at - 1] != '{' && line[at - 1] != ','))) {
    at = key.Find(line, at + 1);
  }
  if (at == std::string_view::npos && from > 0) {
    from = 0;
    return FindText(line, key, from, value);
  }
  if (at == std::string_view::npos) {
    // The key without its colon: written with spaces, or not there.
    return line.find(key.text.substr(0, key.text.size() - 1)) == std::string_view::npos ? Look::Absent : Look::Unsure;
  }
  const std::size_t start = at + key.text.size();
  if (line.compare(start, 4, "null") == 0) {
    from = start + 4;
    return Look::Null;
  }
  if (start >= line.size() || line[start] != '"') return Look::Unsure;
  const std::size_t end = line.find('"', start + 1);
  if (end == std::string_view::npos) return Look::Unsure;
  value = line.substr(start + 1, end - start - 1);
  if (value.find('\\') != std::string_view::npos) return Look::Unsure;
  from = end + 1;
  return Look::Text;
}

std::string TextField(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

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
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  bool sure = !line.empty() && line.front() == '{' && line.back() == '}';
  // Every successful record has this text: the other lines written otherwise are passed over here.
  if (!sure && kSuccess.Find(line, 0) == std::string_view::npos) return;
  std::string_view port, serial, kind, sha256, result, started;
  std::size_t from = 0;
  const Look port_look = sure ? FindText(line, kPort, from, port) : Look::Unsure;
  const Look serial_look = sure ? FindText(line, kSerial, from, serial) : Look::Unsure;
  if (serial_look == Look::Null || serial_look == Look::Absent) return;  // no serial: nothing to find it by
  const Look kind_look = sure ? FindText(line, kKind, from, kind) : Look::Unsure;
  const Look sha_look = sure ? FindText(line, kSha, from, sha256) : Look::Unsure;
  const Look result_look = sure ? FindText(line, kResult, from, result) : Look::Unsure;
  const Look started_look = sure ? FindText(line, kStarted, from, started) : Look::Unsure;
  sure = serial_look == Look::Text && kind_look == Look::Text && sha_look == Look::Text &&
         result_look == Look::Text && started_look == Look::Text &&
         (port_look == Look::Text || port_look == Look::Null || port_look == Look::Absent);
  if (sure) {
    if (kind == "main" && result == "success") Note(serial, sha256, started, port);
    return;
  }
  if (kSuccess.Find(line, 0) == std::string_view::npos) return;
  // Written otherwise than the record file writes: read whole.
  const nlohmann::json j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
  if (!j.is_object()) return;
  if (TextField(j, "kind") != "main" || TextField(j, "result") != "success") return;
  Note(TextField(j, "unit_serial"), TextField(j, "input_sha256"), TextField(j, "started"), TextField(j, "port"));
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
