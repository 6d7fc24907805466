#include "capture/capture_log.h"

#include <cerrno>
#include <cstring>

#include "base/file_error.h"
#include "base/own_file.h"

namespace tvu {
namespace {

constexpr const char* kCaptureFileName = "Capture.txt";
constexpr const char* kLineEnd = "\r\n";

// Replaces the first `times` occurrences of `c` by `marker`, one after the other, keeping the
// text within 255 characters after each insertion (what falls off the end is lost).
void MarkFirst(std::string& s, char c, std::string_view marker, int times) {
  for (int i = 0; i < times; ++i) {
    const auto pos = s.find(c);
    if (pos == std::string::npos) return;
    s.replace(pos, 1, marker);
    if (s.size() > kShortTextMax) s.resize(kShortTextMax);
  }
}

bool Contains(const std::string& s, std::string_view w) { return s.find(w) != std::string::npos; }

}  // namespace

ShortText AnnotateText(std::string_view text) {
  std::string s = Cut(text);
  // Line feeds first, so that a received CR LF reads "[cr][lf]".
  MarkFirst(s, '\n', "[lf]", 4);
  MarkFirst(s, '\r', "[cr]", 6);
  // The unit's answers to the factory-mode command are logged as plain words; first match wins.
  if (Contains(s, "FAC=E ")) {
    s = " Factory mode enabled";
  } else if (Contains(s, "FAC=D ")) {
    s = " Factory mode disabled";
  } else if (Contains(s, "FAC=")) {
    s = " Factory mode message accepted";
  }
  return ShortText(s);
}

CaptureLog::~CaptureLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void CaptureLog::CaptureWrite(std::string_view text, std::string_view tag) {
  if (!On()) return;
  if (holding_) {
    if (tag != "[in]") return;
    holding_ = false;
  }
  std::string joined(tag);
  joined.append(text);
  const ShortText s = AnnotateText(Cut(joined));
  // A state that waits writes its "[pn]" line once, not on every tick.
  if (s == last_capture_text_) return;
  if (s.empty()) return;

  const std::string line = Cut(clock_.TimeText() + s.str()) + kLineEnd;
  errno = 0;
  const std::size_t n = std::fwrite(line.data(), 1, line.size(), file_);
  if (n != line.size() || std::ferror(file_) != 0) {
    FailWrite(errno);
    return;
  }
  last_capture_text_ = s;
  unflushed_ = true;
  FlushIfDue();
}

void CaptureLog::CountWaitingPasses(int passes) {
  const bool held = holding_;
  holding_ = false;
  CaptureWrite("no unit answered; handshake passes so far: " + std::to_string(passes) +
                   (passes > 1 ? " (the repeats are not logged)" : ""),
               "[wait]");
  holding_ = held;
}

void CaptureLog::FlushIfDue() {
  if (!On() || !unflushed_) return;
  const double now = clock_.TimeOfDay();
  const double seconds = (now - last_flush_) * 86400.0;
  // A negative span means midnight has passed: flush, and count from now. The millisecond
  // allows for the rounding of a time of day kept as a fraction of a day.
  if (seconds >= 0 && seconds < 1.0 - 1e-3) return;
  errno = 0;
  if (std::fflush(file_) != 0) {
    FailWrite(errno);
    return;
  }
  unflushed_ = false;
  last_flush_ = now;
}

void CaptureLog::FailWrite(int err) {
  // A failing log must not disturb the run: report it once and stop capturing.
  std::string message = path_ + ": cannot write the capture log";
  if (err != 0) message += std::string(": ") + std::strerror(err);
  try {
    CloseCapture();
  } catch (const FileError&) {
    // The close fails for the same reason; the one report below covers both.
  }
  if (on_write_error) on_write_error(message);
}

void CaptureLog::ToggleCapture(const std::string& data_dir) {
  if (On()) {
    CloseCapture();
    return;
  }
  const std::string path = data_dir + kCaptureFileName;
  // Appends to an existing log; creates it when there is none. The log is never truncated, and
  // never written through a link another user put in its place.
  std::FILE* f = open_file ? open_file(path) : OpenOwnFileForAppend(path, "cannot open the capture log");
  path_ = path;
  errno = 0;
  if (std::fputs("[start]", f) == EOF || std::fputs(kLineEnd, f) == EOF) {
    const int err = errno;
    std::fclose(f);
    errno = err;
    ThrowFileError(path, "cannot write the capture log");
  }
  file_ = f;
  unflushed_ = true;  // the "[start]" line
  last_flush_ = clock_.TimeOfDay();
}

void CaptureLog::CloseCapture() {
  if (file_ == nullptr) return;
  std::FILE* f = file_;
  file_ = nullptr;  // capture is off whatever the close reports
  const bool failed_before = std::ferror(f) != 0;
  errno = 0;
  if (std::fclose(f) != 0 || failed_before) ThrowFileError(path_, "cannot close the capture log");
}

}  // namespace tvu
