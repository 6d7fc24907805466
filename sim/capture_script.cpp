#include "sim/capture_script.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "sim/capture_file.h"

namespace tvu::sim {
namespace {

constexpr std::size_t kBlockData = 128;
// The program keeps at most this much of its receive text after a reply it takes.
constexpr std::size_t kKeptAfterReply = 125;

struct LogLine {
  int number = 0;
  std::string tag;   // "[pn]", "[in]", ... ; "[start]"; empty for a line the log replaced
  std::string text;  // with "[cr]" and "[lf]" made CR and LF again
  std::string time;  // the time of day the line begins with
};

std::string Unmark(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 4, "[cr]") == 0) {
      out += '\r';
      i += 3;
    } else if (s.compare(i, 4, "[lf]") == 0) {
      out += '\n';
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsHexText(std::string_view s) {
  if (s.empty() || s.size() % 2 != 0) return false;
  for (const char c : s) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

std::string HexBytes(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16));
  }
  return out;
}

const char* const kTags[] = {"[pn]", "[out]", "[in]", "[info  ]", "[B0-128]", "[B128+ ]", "[fsh]", "[mem]", "[line]"};

// Splits the log into its record lines. A record's text may hold a raw CR LF of its own (past the
// first six CRs and four LFs the log marks no more): what follows it has no time and joins it.
std::vector<LogLine> SplitLog(const std::string& text) {
  std::vector<LogLine> lines;
  int number = 1;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string_view piece(text.data() + at, end - at);
    const int this_number = number;
    for (const char c : piece) number += c == '\n' ? 1 : 0;
    ++number;
    at = end + 2;
    if (piece == "[start]") {
      lines.push_back({this_number, "[start]", {}, {}});
      continue;
    }
    const std::size_t bracket = piece.find('[');
    const std::size_t blank = piece.find(' ');
    bool record = false;
    // The time of day comes first: digits and the clock's separators, no bracket.
    const std::size_t time_end = bracket != std::string_view::npos && (blank == std::string_view::npos || bracket < blank)
                                     ? bracket
                                     : blank;
    if (time_end != std::string_view::npos && time_end > 0 && time_end <= 24 &&
        std::isdigit(static_cast<unsigned char>(piece[0])) != 0) {
      const std::string_view rest = piece.substr(time_end);
      for (const char* tag : kTags) {
        if (rest.rfind(tag, 0) == 0) {
          lines.push_back({this_number, tag, Unmark(rest.substr(std::string_view(tag).size())),
                           std::string(piece.substr(0, time_end))});
          record = true;
          break;
        }
      }
      // The unit's answers to the factory-mode command are logged as plain words in place of
      // what came: the unit's text is not in the log.
      if (!record && rest.rfind(" Factory mode ", 0) == 0) {
        lines.push_back({this_number, "", std::string(rest), std::string(piece.substr(0, time_end))});
        record = true;
      }
    }
    if (!record) {
      // Only the unit's text holds line ends the log left raw.
      if (lines.empty() || lines.back().tag != "[in]") {
        throw std::runtime_error("line " + std::to_string(this_number) + " is no line of a capture log");
      }
      lines.back().text += "\r\n" + Unmark(piece);
    }
  }
  return lines;
}

// Follows the program's receive text through the "[in]" lines and gives what was new in each.
class ReceiveText {
 public:
  void Clear() { text_.clear(); }
  std::string Take(const std::string& t) {
    // More came after what the program had.
    if (t.rfind(text_, 0) == 0) return Keep(t, t.size() - text_.size());
    // The program took a reply up to a CR or LF; the rest was kept and more came after it.
    for (std::size_t k = 1; k < text_.size(); ++k) {
      if (text_[k - 1] != '\r' && text_[k - 1] != '\n') continue;
      const std::string rest = text_.substr(k, kKeptAfterReply);
      if (t.rfind(rest, 0) == 0) return Keep(t, t.size() - rest.size());
    }
    // The line the program took, logged alone: nothing new came.
    for (std::size_t k = 0; k < text_.size(); ++k) {
      if (k > 0 && text_[k - 1] != '\r' && text_[k - 1] != '\n') continue;
      if (text_.compare(k, t.size(), t) == 0 && (t.empty() || t.back() == '\r' || t.back() == '\n')) {
        text_ = text_.substr(k + t.size());
        return {};
      }
    }
    if (t.empty()) return {};
    // The program had taken all it had: everything is new.
    return Keep(t, t.size());
  }

 private:
  std::string Keep(const std::string& t, std::size_t new_bytes) {
    text_ = t;
    return t.substr(t.size() - new_bytes);
  }
  std::string text_;
};

// "1.1 s: block 3 again": the seconds the line was away.
double GapSeconds(const std::string& text, const std::string& where) {
  std::size_t used = 0;
  double seconds = -1;
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || !(seconds >= 0 && seconds <= 86400) || text.compare(used, 2, " s") != 0) {
    throw std::runtime_error(where + ": the line's return without the seconds it was away");
  }
  return seconds;
}

}  // namespace

ReplayScript ParseCaptureScript(const std::string& text, int session) {
  const std::vector<LogLine> all = SplitLog(text);
  ReplayScript script;
  for (const LogLine& l : all) script.sessions += l.tag == "[start]" ? 1 : 0;
  if (script.sessions == 0) throw std::runtime_error("no session in it (no [start] line)");
  if (session < 0 || session > script.sessions) {
    throw std::runtime_error("it has " + std::to_string(script.sessions) + " sessions, not " + std::to_string(session));
  }
  const int wanted = session == 0 ? script.sessions : session;
  std::size_t from = 0, to = all.size();
  for (int seen = 0; from < all.size(); ++from) {
    if (all[from].tag == "[start]" && ++seen == wanted) break;
  }
  for (std::size_t i = from + 1; i < all.size(); ++i) {
    if (all[i].tag == "[start]") {
      to = i;
      break;
    }
  }
  script.first_line = all[from].number;
  script.last_line = all[to - 1].number;

  ReceiveText rx;
  int ticks = 0;
  std::vector<ReplayChunk>* answer = &script.greeting;
  ReplayStep* block = nullptr;  // the block whose data lines are due
  // The line's drop whose return is due: its place in `answer`, or none.
  constexpr std::size_t kNoDrop = static_cast<std::size_t>(-1);
  std::size_t drop = kNoDrop;
  auto request = [&](std::string bytes, std::string what, int line, bool clears) {
    script.steps.push_back({std::move(bytes), std::move(what), line, {}});
    answer = &script.steps.back().answer;
    ticks = 0;
    drop = kNoDrop;
    // Sending a command, raw bytes or a block empties the program's receive text; "U" and the
    // zero byte do not.
    if (clears) rx.Clear();
  };
  std::string last_request_time, last_time;
  for (std::size_t i = from + 1; i < to; ++i) {
    const LogLine& l = all[i];
    const std::string where = "line " + std::to_string(l.number);
    const std::size_t requests_before = script.steps.size();
    if (!l.time.empty()) last_time = l.time;

    if (l.tag == "[pn]") {
      ++ticks;
    } else if (l.tag == "[out]") {
      block = nullptr;
      if (l.text.empty()) {
        // Nothing was sent.
      } else if (l.text == "U") {
        request("U", "U", l.number, false);
      } else if (l.text == "char 0") {
        request(std::string(1, '\0'), "char 0", l.number, false);
      } else if (l.text == "resend") {
        // The block follows in its own lines.
      } else if (!l.text.empty() && l.text.back() == '\r') {
        std::string shown = l.text;
        shown.replace(shown.size() - 1, 1, "[cr]");
        request(l.text, shown, l.number, true);
      } else if (IsHexText(l.text)) {
        // A loader sent in several pieces is one request: the unit answers it once it is whole.
        if (!script.steps.empty() && answer == &script.steps.back().answer && answer->empty() &&
            script.steps.back().what.rfind("bytes ", 0) == 0) {
          script.steps.back().request += HexBytes(l.text);
        } else {
          request(HexBytes(l.text), "bytes " + l.text.substr(0, 16) + (l.text.size() > 16 ? "..." : ""), l.number, true);
        }
      } else {
        request(l.text, l.text, l.number, true);
      }
    } else if (l.tag == "[info  ]") {
      // "  addr 000080  cksm E8"
      const std::size_t a = l.text.find("addr "), c = l.text.find("cksm ");
      if (a == std::string::npos || c == std::string::npos || l.text.size() < c + 7 || !IsHexText(l.text.substr(c + 5, 2))) {
        throw std::runtime_error(where + ": a block line without its address and checksum");
      }
      const std::string address = l.text.substr(a + 5, 6);
      request(address, "block " + address, l.number, true);
      script.steps.back().request.reserve(6 + kBlockData + 1);
      block = &script.steps.back();
      block->request += std::string(kBlockData, '\0') + HexBytes(l.text.substr(c + 5, 2));
    } else if (l.tag == "[B0-128]" || l.tag == "[B128+ ]") {
      if (block == nullptr || !IsHexText(l.text) || l.text.size() != kBlockData) {
        throw std::runtime_error(where + ": block data without its block");
      }
      const std::string data = HexBytes(l.text);
      block->request.replace(l.tag == "[B0-128]" ? 6 : 6 + kBlockData / 2, kBlockData / 2, data);
    } else if (l.tag == "[line]") {
      // The program writes no "[pn]" while its line is away: the gap is the line's pause, and
      // what the unit says after it counts its ticks from the return.
      if (l.text.rfind("lost", 0) == 0) {
        answer->push_back({{}, ticks, l.number, true, std::numeric_limits<double>::infinity()});
        drop = answer->size() - 1;
        if (script.first_drop_line == 0) script.first_drop_line = l.number;
        ticks = 0;
      } else if (drop != kNoDrop && l.text.rfind("back after ", 0) == 0) {
        (*answer)[drop].gap_ms = 1000 * GapSeconds(l.text.substr(11), where);
        drop = kNoDrop;
        ticks = 0;
        // Going on with the block again, the program emptied its receive text.
        if (l.text.find(" again") != std::string::npos) rx.Clear();
      } else {
        drop = kNoDrop;  // "not back within": the line stays down
      }
    } else if (l.tag == "[in]") {
      std::string fresh = rx.Take(l.text);
      if (!fresh.empty()) {
        answer->push_back({std::move(fresh), ticks, l.number});
        ticks = 0;
      }
    }
    if (script.steps.size() != requests_before) last_request_time = l.time;
  }
  const double request_at = SecondsOfDay(last_request_time), end_at = SecondsOfDay(last_time);
  if (request_at >= 0 && end_at >= 0) {
    script.tail_seconds = end_at - request_at;
    if (script.tail_seconds < 0) script.tail_seconds += 24 * 3600;  // past midnight
  }
  return script;
}

double SecondsOfDay(const std::string& time) {
  // The locale's clock: hours, minutes and seconds as digits with separators, perhaps AM or PM.
  long parts[3] = {-1, -1, -1};
  int n = 0;
  bool in_digits = false;
  for (const char c : time) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      if (!in_digits) {
        if (n == 3) return -1;
        parts[n++] = 0;
      }
      in_digits = true;
      parts[n - 1] = parts[n - 1] * 10 + (c - '0');
      if (parts[n - 1] > 99) return -1;
    } else {
      in_digits = false;
    }
  }
  if (n != 3 || parts[1] > 59 || parts[2] > 60) return -1;
  long hours = parts[0];
  const bool pm = time.find("PM") != std::string::npos || time.find("pm") != std::string::npos;
  const bool am = time.find("AM") != std::string::npos || time.find("am") != std::string::npos;
  if ((pm || am) && (hours < 1 || hours > 12)) return -1;
  if (pm && hours < 12) hours += 12;
  if (am && hours == 12) hours = 0;
  if (hours > 23) return -1;
  return static_cast<double>(hours * 3600 + parts[1] * 60 + parts[2]);
}

ReplayScript ReadCaptureScript(const std::string& path, int session, const std::function<bool()>& stopped) {
  const std::string text = ReadCaptureFile(path, stopped);
  try {
    return ParseCaptureScript(text, session);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace tvu::sim
