#include "station/station_profile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/utf8_path.h"
#include "record/sha256.h"

namespace tvu {
namespace {

// A profile is a few lines; anything far larger is no profile.
constexpr std::size_t kMaxProfileBytes = 1 << 20;
// The command line's own bounds.
constexpr int kMaxVirtualUnits = 64;
constexpr int kMaxCount = 1000000000;
constexpr int kMaxSeconds = 86400;
constexpr int kMaxResends = 1000000;

const std::vector<std::string>& TopKeys() {
  static const std::vector<std::string> keys = {
      "name", "image", "image_sha256", "ports", "simulate", "baud", "fast", "capture", "count",
      "give_up_after", "max_resends", "reconnect_within", "record", "forward", "on_record",
      "on_record_timeout", "data_dir", "serials", "sounds", "locked", "require_signature", "signature"};
  return keys;
}

const std::vector<std::string>& SerialKeys() {
  static const std::vector<std::string> keys = {"ask", "file", "pattern", "allow_reflash"};
  return keys;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string all;
  for (const std::string& w : words) all += (all.empty() ? "" : ", ") + w;
  return all;
}

int LineAt(const std::string& text, std::size_t byte) {
  byte = std::min(byte, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

// Where `"key":` stands in the text, from `from` on (npos: not found). nlohmann's tree keeps no
// positions: the key's line is looked up in the text it was parsed from.
std::size_t KeyPosition(const std::string& text, const std::string& key, std::size_t from = 0) {
  const std::string quoted = nlohmann::json(key).dump();
  for (std::size_t at = text.find(quoted, from); at != std::string::npos; at = text.find(quoted, at + 1)) {
    std::size_t after = at + quoted.size();
    while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after])) != 0) ++after;
    if (after < text.size() && text[after] == ':') return at;
  }
  return std::string::npos;
}

std::string ReadProfileText(const std::string& path) {
  ByteFile file;
  file.Assign(path);
  file.Reset();
  std::string text;
  char buf[8192];
  for (std::size_t n; (n = file.ReadSome(buf, sizeof buf)) > 0;) {
    text.append(buf, n);
    if (text.size() > kMaxProfileBytes) {
      file.Close();
      throw std::length_error("larger than a profile can be (1 MiB)");
    }
  }
  file.Close();
  return text;
}

bool IsHexDigest(const std::string& s) {
  return s.size() == 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads the keys of one profile; each refusal names the key's line.
class ProfileReader {
 public:
  ProfileReader(const std::string& text, const std::filesystem::path& folder, std::string& reason, int& line)
      : text_(text), folder_(folder), reason_(reason), line_(line) {}

  bool Fail(const std::string& key, const std::string& why, std::size_t from = 0) {
    const std::size_t at = KeyPosition(text_, key, from);
    line_ = at == std::string::npos ? 0 : LineAt(text_, at);
    reason_ = why;
    return false;
  }

  bool Text(const nlohmann::json& j, const std::string& key, std::string& out, std::size_t from = 0) {
    if (!j.is_string()) return Fail(key, "\"" + key + "\" must be a text", from);
    out = j.get<std::string>();
    return true;
  }
  bool NonEmptyText(const nlohmann::json& j, const std::string& key, std::string& out, std::size_t from = 0) {
    if (!Text(j, key, out, from)) return false;
    if (out.empty()) return Fail(key, "\"" + key + "\" must not be empty", from);
    return true;
  }
  bool Flag(const nlohmann::json& j, const std::string& key, bool& out, std::size_t from = 0) {
    if (!j.is_boolean()) return Fail(key, "\"" + key + "\" must be true or false", from);
    out = j.get<bool>();
    return true;
  }
  bool Whole(const nlohmann::json& j, const std::string& key, int low, int high, int& out) {
    const std::string range = "\"" + key + "\" must be a whole number from " + std::to_string(low) + " to " +
                              std::to_string(high);
    if (!j.is_number_integer()) return Fail(key, range);
    const auto n = j.get<std::int64_t>();
    if (n < low || n > high) return Fail(key, range);
    out = static_cast<int>(n);
    return true;
  }
  // A path: relative ones are taken from the profile's folder.
  bool Path(const nlohmann::json& j, const std::string& key, std::string& out, std::size_t from = 0) {
    std::string text;
    if (!NonEmptyText(j, key, text, from)) return false;
    std::filesystem::path p = Utf8Path(text);
    if (p.is_relative()) p = folder_ / p;
    out = Utf8String(p.lexically_normal());
    return true;
  }

  bool Serials(const nlohmann::json& j, SerialRule& rule) {
    const std::size_t from = KeyPosition(text_, "serials");
    if (!j.is_object()) return Fail("serials", "\"serials\" must be an object (ask, file, pattern, allow_reflash)");
    for (const auto& [key, value] : j.items()) {
      if (key == "ask") {
        if (!Flag(value, key, rule.ask, from)) return false;
      } else if (key == "file") {
        if (!Path(value, key, rule.serials_file, from)) return false;
      } else if (key == "pattern") {
        if (!Text(value, key, rule.pattern, from)) return false;
        try {
          std::regex check(rule.pattern, std::regex::ECMAScript);
        } catch (const std::regex_error& e) {
          return Fail(key, "\"pattern\" is no regular expression: " + std::string(e.what()), from);
        }
      } else if (key == "allow_reflash") {
        if (!Flag(value, key, rule.allow_reflash, from)) return false;
      } else {
        return Fail(key, "unknown key \"" + key + "\" in \"serials\" (its keys: " + Joined(SerialKeys()) + ")", from);
      }
    }
    if (rule.ask && !rule.serials_file.empty()) {
      return Fail("serials", "\"serials\" asks for each serial and takes them from a file: choose one");
    }
    return true;
  }

  bool Ports(const nlohmann::json& j, std::vector<std::string>& ports) {
    const std::string want = "\"ports\" must be a list of ports (COMn or device paths), at least one";
    if (!j.is_array() || j.empty()) return Fail("ports", want);
    std::set<std::string> seen;
    for (const nlohmann::json& port : j) {
      if (!port.is_string() || port.get<std::string>().empty()) return Fail("ports", want);
      if (!seen.insert(port.get<std::string>()).second) {
        return Fail("ports", "\"ports\" names " + port.get<std::string>() + " twice");
      }
      ports.push_back(port.get<std::string>());
    }
    return true;
  }

  bool Read(const nlohmann::json& top, StationProfile& p) {
    int number = 0;
    for (const auto& [key, value] : top.items()) {
      bool ok = true;
      if (key == "name") {
        ok = Text(value, key, p.name);
      } else if (key == "image") {
        ok = Path(value, key, p.image);
      } else if (key == "image_sha256") {
        ok = Text(value, key, p.image_sha256);
        if (ok && !IsHexDigest(p.image_sha256)) {
          return Fail(key, "\"image_sha256\" must be 64 hexadecimal digits, as sha256sum prints them");
        }
        p.image_sha256 = Lower(p.image_sha256);
      } else if (key == "ports") {
        ok = Ports(value, p.ports);
      } else if (key == "simulate") {
        ok = Whole(value, key, 1, kMaxVirtualUnits, p.simulate);
      } else if (key == "baud") {
        ok = Whole(value, key, 0, 1000000, number);
        if (ok && number != 38400 && number != 57600) return Fail(key, "\"baud\" must be 38400 or 57600");
        if (ok) p.baud = number;
      } else if (key == "fast" || key == "capture" || key == "sounds" || key == "locked") {
        bool flag = false;
        ok = Flag(value, key, flag);
        if (key == "fast") p.fast = flag;
        if (key == "capture") p.capture = flag;
        if (key == "sounds") p.sounds = flag;
        if (key == "locked") p.locked = flag;
      } else if (key == "count") {
        ok = Whole(value, key, 0, kMaxCount, number);
        if (ok) p.count = number;
      } else if (key == "give_up_after") {
        ok = Whole(value, key, 0, kMaxSeconds, number);
        if (ok) p.give_up_after = number;
      } else if (key == "max_resends") {
        ok = Whole(value, key, 0, kMaxResends, number);
        if (ok) p.max_resends = number;
      } else if (key == "reconnect_within") {
        ok = Whole(value, key, 0, kMaxSeconds, number);
        if (ok) p.reconnect_within = number;
      } else if (key == "on_record_timeout") {
        if (!value.is_number() || value.get<double>() < 0.1 || value.get<double>() > kMaxSeconds) {
          return Fail(key, "\"on_record_timeout\" must be a number of seconds from 0.1 to 86400");
        }
        p.on_record_timeout = value.get<double>();
      } else if (key == "record") {
        std::string text;
        ok = NonEmptyText(value, key, text);
        if (ok && text == "-") {
          p.record = text;  // standard output
        } else if (ok) {
          ok = Path(value, key, p.record);
        }
      } else if (key == "forward") {
        ok = NonEmptyText(value, key, p.forward);
      } else if (key == "on_record") {
        ok = NonEmptyText(value, key, p.on_record);
      } else if (key == "data_dir") {
        ok = Path(value, key, p.data_dir);
      } else if (key == "require_signature") {
        ok = Path(value, key, p.require_signature);
      } else if (key == "signature") {
        ok = Path(value, key, p.signature);
      } else if (key == "serials") {
        p.has_serials = true;
        ok = Serials(value, p.serials);
      } else {
        return Fail(key, "unknown key \"" + key + "\" (the keys: " + Joined(TopKeys()) + ")");
      }
      if (!ok) return false;
    }
    if (!p.ports.empty() && p.simulate > 0) return Fail("simulate", "give \"ports\" or \"simulate\", not both");
    if (!p.signature.empty() && p.require_signature.empty()) {
      return Fail("signature", "\"signature\" needs \"require_signature\": the key it is checked with");
    }
    return CheckImage(p);
  }

  // The image is there and is the one the profile names.
  bool CheckImage(const StationProfile& p) {
    if (p.image.empty()) {
      if (!p.image_sha256.empty()) return Fail("image_sha256", "\"image_sha256\" needs \"image\"");
      return true;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Utf8Path(p.image), ec)) {
      return Fail("image", "the image " + p.image + " is not there (or is no file)");
    }
    if (p.image_sha256.empty()) return true;
    std::string digest;
    try {
      digest = FileSha256(p.image);
    } catch (const FileError& e) {
      return Fail("image", e.what());
    }
    if (digest != p.image_sha256) {
      return Fail("image_sha256", "the image " + p.image + " has SHA-256 " + digest + ", not the " +
                                      p.image_sha256 + " the profile names");
    }
    return true;
  }

 private:
  const std::string& text_;
  std::filesystem::path folder_;
  std::string& reason_;
  int& line_;
};

}  // namespace

bool LoadStationProfile(const std::string& path, StationProfile& profile, std::string& error) {
  profile = StationProfile{};
  std::error_code ec;
  std::filesystem::path whole = std::filesystem::absolute(Utf8Path(path), ec);
  if (ec) whole = Utf8Path(path);
  profile.path = Utf8String(whole.lexically_normal());
  std::string text;
  try {
    text = ReadProfileText(profile.path);
  } catch (const FileError& e) {
    error = e.what();
    return false;
  } catch (const std::length_error& e) {
    error = path + ": " + e.what();
    return false;
  }
  const auto refuse = [&](int line, const std::string& why) {
    error = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
    return false;
  };

  // A key given twice would be taken silently by its last value: refused, with its line.
  std::vector<std::set<std::string>> open_objects;
  std::string twice;
  const nlohmann::json::parser_callback_t callback = [&](int, nlohmann::json::parse_event_t event,
                                                         nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == nlohmann::json::parse_event_t::object_end && !open_objects.empty()) {
      open_objects.pop_back();
    } else if (event == nlohmann::json::parse_event_t::key && !open_objects.empty() && twice.empty()) {
      const std::string key = parsed.get<std::string>();
      if (!open_objects.back().insert(key).second) twice = key;
    }
    return true;
  };
  nlohmann::json top;
  try {
    top = nlohmann::json::parse(text, callback);
  } catch (const nlohmann::json::parse_error& e) {
    // nlohmann names the byte; the operator wants the line.
    std::string why = e.what();
    if (const std::size_t at = why.find(": ", why.find("column")); at != std::string::npos) why = why.substr(at + 2);
    return refuse(LineAt(text, e.byte > 0 ? e.byte - 1 : 0), "the JSON does not parse: " + why);
  }
  if (!twice.empty()) {
    const std::size_t first = KeyPosition(text, twice);
    const std::size_t second = first == std::string::npos ? first : KeyPosition(text, twice, first + 1);
    return refuse(second == std::string::npos ? 0 : LineAt(text, second), "the key \"" + twice + "\" is given twice");
  }
  if (!top.is_object()) return refuse(1, "a profile is one JSON object ({ \"name\": ..., \"image\": ... })");

  std::string reason;
  int line = 0;
  ProfileReader reader(text, whole.parent_path(), reason, line);
  if (!reader.Read(top, profile)) return refuse(line, reason);
  return true;
}

std::string ProfileHeadline(const StationProfile& profile) {
  std::string head = profile.name.empty() ? Utf8String(Utf8Path(profile.path).filename()) : profile.name;
  if (profile.image.empty()) return head;
  head += " \u2014 " + Utf8String(Utf8Path(profile.image).filename());
  if (!profile.image_sha256.empty()) head += ", SHA-256 " + profile.image_sha256.substr(0, 8) + "\u2026";
  return head;
}

}  // namespace tvu
