#include "cli/station/station_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace tvu {
namespace {

bool ShowsBlocks(PortPhase phase) {
  return phase == PortPhase::Sending || phase == PortPhase::Closing || phase == PortPhase::Checking;
}

// At least 4, the length of "port", and at most 16. A longer label is not cut by this width; it
// only pushes its own row's columns to the right.
int LabelWidth(const std::vector<const PortStatus*>& ports) {
  std::size_t w = 4;
  for (const PortStatus* p : ports) w = std::max(w, p->label.size());
  return static_cast<int>(std::min<std::size_t>(w, 16));
}

}  // namespace

// The minimum of 20 keeps columns_ - 1 positive, so Show never passes LiveLine the 0 that means no
// limit.
StationDisplay::StationDisplay(std::ostream& out, std::ostream& err, bool terminal, int columns)
    : out_(out), err_(err), terminal_(terminal), columns_(std::max(columns, 20)) {}

std::string StationDisplay::LiveLine(const PortStatus& p, int label_width, int columns) {
  const bool blocks = ShowsBlocks(p.phase) && p.blocks > 0;
  // Widened to 64 bits before the multiplication, which would overflow 32 bits above 21,474,836
  // blocks. The division rounds down: block 999 of 1000 gives 99, and 100 appears only at the last
  // block.
  const int percent = blocks ? static_cast<int>(static_cast<std::int64_t>(p.block) * 100 / p.blocks) : 0;
  const char* last = p.last_result.empty() ? "-" : p.last_result.c_str();
  char resends[48] = "";
  if (p.resends > 0 && p.phase != PortPhase::Done) std::snprintf(resends, sizeof resends, "  %d resends", p.resends);
  // A port whose units keep struggling is flagged with its counts, and never cut either.
  if (p.check_cable) std::snprintf(resends + std::strlen(resends), sizeof resends - std::strlen(resends), "  CHECK CABLE");
  char line[512];
  // The full line, in columns.
  char progress[80] = "";
  if (blocks) {
    std::snprintf(progress, sizeof progress, "%5d/%-5d %3d%% %5.1f/s", static_cast<int>(p.block),
                  static_cast<int>(p.blocks), percent, p.rate);
  }
  std::snprintf(line, sizeof line, "%-*s #%-3d %-9s %-26s last %-13s %3d ok %3d failed%s", label_width,
                p.label.c_str(), p.unit, PortPhaseName(p.phase), progress, last, p.ok, p.failed, resends);
  const auto fits = [columns](const char* text) {
    return columns <= 0 || std::char_traits<char>::length(text) <= static_cast<std::size_t>(columns);
  };
  if (fits(line)) return line;
  // Without the last result, still in columns.
  std::snprintf(line, sizeof line, "%-*s #%-3d %-9s %-26s %3d ok %3d failed%s", label_width, p.label.c_str(), p.unit,
                PortPhaseName(p.phase), progress, p.ok, p.failed, resends);
  if (fits(line)) return line;
  // Single spaces, then without the rate, then without the percent.
  const char* resend_text = resends[0] != 0 ? resends + 1 : "";
  for (int detail = 2; detail >= 0; --detail) {
    char shown[80] = "";
    if (blocks && detail == 2) {
      std::snprintf(shown, sizeof shown, " %d/%d %d%% %.1f/s", static_cast<int>(p.block), static_cast<int>(p.blocks),
                    percent, p.rate);
    } else if (blocks && detail == 1) {
      std::snprintf(shown, sizeof shown, " %d/%d %d%%", static_cast<int>(p.block), static_cast<int>(p.blocks), percent);
    } else if (blocks) {
      std::snprintf(shown, sizeof shown, " %d/%d", static_cast<int>(p.block), static_cast<int>(p.blocks));
    }
    std::snprintf(line, sizeof line, "%s #%d %s%s %d ok %d failed%s", p.label.c_str(), p.unit, PortPhaseName(p.phase),
                  shown, p.ok, p.failed, resend_text);
    if (fits(line)) return line;
  }
  // Still too long: the label gives way, the counts stay.
  std::string text = line;
  // Reached only with a limit that the text exceeds, so the subtraction cannot wrap. The label
  // loses its end: with 12 characters and 3 too many, the first 9 stay. If the excess is as long
  // as the label or longer, nothing is erased and DrawLive cuts the line.
  const std::size_t over = text.size() - static_cast<std::size_t>(columns);
  if (over < p.label.size()) text.erase(p.label.size() - over, over);
  return text;
}

void StationDisplay::ClearLive() {
  if (drawn_ == 0) return;
  // Moves up drawn_ rows, returns to the first column and erases to the end of the screen. This
  // relies on the cursor standing just below the block and on each line filling one row. Zero is
  // handled above because terminals take a move of 0 as 1.
  out_ << "\033[" << drawn_ << "A\r\033[J";
  drawn_ = 0;
}

void StationDisplay::DrawLive() {
  for (const std::string& l : live_) {
    // One column stays free so that no line wraps; a wrapped line would take two rows and make
    // drawn_ too small for the next ClearLive.
    out_ << l.substr(0, static_cast<std::size_t>(columns_ - 1)) << "\n";
  }
  drawn_ = live_.size();
  out_ << std::flush;
}

std::chrono::steady_clock::time_point StationDisplay::Now() const {
  return clock ? clock() : std::chrono::steady_clock::now();
}

void StationDisplay::PrintHeld(Resends& r) {
  if (r.held.empty()) return;
  out_ << r.held << std::endl;
  r.held.clear();
  r.told = Now();
}

void StationDisplay::Event(const PortStatus& port, const std::string& text, bool lasting) {
  const std::string line = port.label + " unit " + std::to_string(port.unit) + ": " + text;
  if (!terminal_) {
    // A resend is the event that raised the port's count; its line carries the count so far, so
    // the latest of a second stands for the others.
    Resends& r = resends_[port.label];
    const bool resend = !lasting && port.resends > 0 && (port.unit != r.unit || port.resends != r.seen);
    r.unit = port.unit;
    r.seen = port.resends;
    const auto now = Now();
    if (resend && now - r.told < std::chrono::seconds(1)) {
      r.held = line;
      return;
    }
    // What the port says next follows its resends, as they happened.
    if (!resend) PrintHeld(r);
    out_ << line << std::endl;
    if (resend) r.told = now;
    return;
  }
  if (!lasting) return;
  ClearLive();
  out_ << line << "\n";
  DrawLive();
}

void StationDisplay::Error(const PortStatus& port, const std::string& text) {
  if (terminal_) {
    ClearLive();
    // The two streams buffer separately: the erase sequence must reach the terminal before the
    // error text, or it could wipe that text out.
    out_ << std::flush;
  }
  err_ << "error: " << port.label << ": " << text << std::endl;
  if (terminal_) DrawLive();
}

void StationDisplay::Trace(const PortStatus& port, const std::string& line) {
  if (terminal_) {
    ClearLive();
    out_ << std::flush;
  }
  err_ << port.label << ": " << line << '\n';
  if (terminal_) {
    err_ << std::flush;
    DrawLive();
  }
}

void StationDisplay::Show(const std::vector<const PortStatus*>& ports, bool force) {
  if (!terminal_) {
    // A resend held back is told once its second is over, if nothing else of its port came.
    const auto now = Now();
    for (auto& entry : resends_) {
      Resends& r = entry.second;
      if (!r.held.empty() && (force || now - r.told >= std::chrono::seconds(1))) PrintHeld(r);
    }
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const std::size_t rows = ports.size() + (figures_.empty() ? 0 : 1);
  if (!force && drawn_ == rows && now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  const int w = LabelWidth(ports);
  std::vector<std::string> lines;
  lines.reserve(ports.size());
  for (const PortStatus* p : ports) lines.push_back(LiveLine(*p, w, columns_ - 1));
  if (!figures_.empty()) lines.push_back("station: " + figures_);
  if (lines == live_ && drawn_ == lines.size()) return;
  live_ = std::move(lines);
  ClearLive();
  DrawLive();
}

void StationDisplay::Figures(const std::string& line) {
  if (!terminal_) {
    out_ << "station: " << line << std::endl;
    return;
  }
  // Only stored here; the next Show that redraws puts it on the screen.
  figures_ = line;
}

void StationDisplay::Finish() {
  for (auto& entry : resends_) PrintHeld(entry.second);
  out_ << std::flush;
  drawn_ = 0;
}

void PrintSummary(std::ostream& out, const std::vector<PortSummary>& ports) {
  std::size_t w = 4;
  for (const PortSummary& p : ports) w = std::max(w, p.label.size());
  char head[160];
  std::snprintf(head, sizeof head, "%-*s %5s %5s %6s %9s %8s  %s", static_cast<int>(w), "port", "units", "ok",
                "failed", "ms/block", "resends", "results");
  out << head << "\n";
  int ok = 0, failed = 0;
  for (const PortSummary& p : ports) {
    std::string results;
    for (const std::string& r : p.results) results += (results.empty() ? "" : " ") + r;
    char ms[32] = "-";
    if (p.ms_per_block > 0) std::snprintf(ms, sizeof ms, "%.1f", p.ms_per_block);
    char line[160];
    std::snprintf(line, sizeof line, "%-*s %5d %5d %6d %9s %8d  ", static_cast<int>(w), p.label.c_str(),
                  p.ok + p.failed, p.ok, p.failed, ms, p.resends);
    out << line << (results.empty() ? "-" : results) << "\n";
    ok += p.ok;
    failed += p.failed;
  }
  char total[160];
  std::snprintf(total, sizeof total, "%-*s %5d %5d %6d", static_cast<int>(w), "all", ok + failed, ok, failed);
  out << total << std::endl;
}

}  // namespace tvu
