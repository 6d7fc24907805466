#pragma once
// A capture log read back as the unit's part of a session: what the program asked, in order, and
// what the unit answered to each request. The sim reads the log on its own, knowing only the log's
// format, so that a replay shows what the log says and not what the program thinks it said.
//
// The log's lines are "<time><tag><text>": "[out]" what the program sent (a command with its
// "[cr]", "U", "char 0", hex digit pairs of raw bytes, "resend" before a block goes again),
// "[info  ]" with "[B0-128]" and "[B128+ ]" one block of 135 bytes, "[in]" the program's whole
// receive text after new characters came (so it repeats what the program had not taken yet, and
// a line the program took is sometimes logged alone), "[pn]" the state of a tick, "[line]" the
// line lost ("lost at block 3 of 6; ...") and back ("back after 1.1 s: ...", "not back within 30 s").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvu::sim {

// Unit text to send, after `ticks` of the program's timer have passed since the text before it.
// Or, where the log has the program's "[line]lost", the line's drop: the line is down for
// `gap_ms` (infinity: it never came back), and the ticks of what follows count from its return.
struct ReplayChunk {
  std::string bytes;
  int ticks = 0;
  int line = 0;  // the "[in]" or "[line]" line of the log it comes from
  bool line_drop = false;
  double gap_ms = 0;
};

struct ReplayStep {
  std::string request;  // the bytes the program sends
  std::string what;     // the request as the log shows it: "GO[cr]", "block 000080", "U"
  int line = 0;         // where the log has it
  std::vector<ReplayChunk> answer;
};

struct ReplayScript {
  std::vector<ReplayChunk> greeting;  // unit text before the program's first request
  std::vector<ReplayStep> steps;
  int sessions = 0;                   // "[start]" lines in the file
  int first_line = 0, last_line = 0;  // the lines of the session taken
  int first_drop_line = 0;            // the log's line where the line was first lost; 0: never
  // How long the session went on after the program's last request, by the log's times of day
  // (whole seconds); negative: the log's times could not be read.
  double tail_seconds = -1;
};

// The seconds since midnight of a log line's time of day ("14:03:27", "2:03:27 PM"); negative
// when it is none.
double SecondsOfDay(const std::string& time);

// Reads the `session`-th session of the log (1-based; 0: the last one), a regular file only (see
// capture_file.h). Throws std::runtime_error naming the file, or the line and what is wrong with
// it; CaptureReadStopped once `stopped` says so.
ReplayScript ReadCaptureScript(const std::string& path, int session = 0, const std::function<bool()>& stopped = {});
// The same from the log's text.
ReplayScript ParseCaptureScript(const std::string& text, int session = 0);

}  // namespace tvu::sim
