#pragma once
// The capture log: a time-stamped trace of everything exchanged with the unit and of the run
// state of every tick, appended to "Capture.txt" in the data directory.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/short_text.h"

namespace tvu {

// Makes the first four LFs "[lf]" and the first six CRs "[cr]", then the factory-mode
// replacements; the result stays within 255 characters.
ShortText AnnotateText(std::string_view s);

class CaptureLog {
 public:
  explicit CaptureLog(Clock& clock) : clock_(clock) {}
  ~CaptureLog();
  CaptureLog(const CaptureLog&) = delete;
  CaptureLog& operator=(const CaptureLog&) = delete;

  // CaptureOn: true exactly while the file is open.
  bool On() const { return file_ != nullptr; }
  // Appends one record line (time text + annotated tag and text) unless it repeats the last one.
  // A line that cannot be written is reported once through on_write_error and capture is closed;
  // the caller's run goes on.
  void CaptureWrite(std::string_view text, std::string_view tag);
  // Off -> on: opens (or creates) data_dir + "Capture.txt" for appending and writes "[start]";
  // throws FileError when it can be neither opened nor created, or when the folder or a link in
  // the file's place is another user's to steer (capture stays off).
  // On -> off: closes the file.
  void ToggleCapture(const std::string& data_dir);
  // Stops capture: closes the file. Throws FileError if the close fails (capture is off anyway).
  void CloseCapture();
  // Lines wait in the file's buffer; this hands them to the system when the last flush is a
  // second or more ago, so that a log read during a stall shows what was sent. Called after
  // every line and every tick. A flush that fails is reported like a failed write.
  void FlushIfDue();

  // A station port with no unit yet repeats the handshake pass after pass, a few hundred bytes
  // of log a second. Once a pass has been logged line by line, HoldWaiting keeps the next
  // passes' lines out of the file, and CountWaitingPasses writes one line with their count as it
  // changes. The first line from the line ("[in]", a unit answering) ends the hold and is
  // logged with all that follows; so does EndHold.
  void HoldWaiting() { holding_ = true; }
  void EndHold() { holding_ = false; }
  bool holding() const { return holding_; }
  void CountWaitingPasses(int passes);

  const ShortText& LastCaptureText() const { return last_capture_text_; }
  // Path of the file last opened (empty before the first).
  const std::string& path() const { return path_; }

  // How the log is opened for appending (tests put a device in its place); unset: the file
  // itself, never through a symbolic link (base/own_file.h). Throws FileError.
  std::function<std::FILE*(const std::string& path)> open_file;

  // How a failed line write is reported (the front end shows it). Called once per failure.
  std::function<void(const std::string& message)> on_write_error;

 private:
  // Reports a failed write or flush once and stops capturing.
  void FailWrite(int err);

  Clock& clock_;
  std::FILE* file_ = nullptr;
  bool unflushed_ = false;
  bool holding_ = false;
  double last_flush_ = 0;   // time of day of the last flush (or of opening the file)
  std::string path_;
  ShortText last_capture_text_;
};

}  // namespace tvu
