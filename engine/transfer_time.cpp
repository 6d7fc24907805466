#include "engine/transfer_time.h"

#include <cmath>
#include <cstdio>

#include "image/upload_time.h"
#include "session/run_vars.h"

namespace tvu {
namespace {

constexpr double kTickMs = 1000.0 / kTicksPerSecond;
// The unit reads a block and sends its next request, and the program answers it: measured
// against the virtual unit at both rates with fast transfer (1.5 to 1.8 ms).
constexpr double kTurnaroundMs = 1.6;
// "U"/"READY", "GO", "ERASING..." and "ERASE COMPLETE": the unit's erase of its main flash area
// (300 ms) and the ticks on which the lines are read.
constexpr double kStartSeconds = 0.3 + 4 * kTickMs / 1000.0;
// "UPLOAD DONE"/"THANK YOU".
constexpr double kClosingSeconds = 2 * kTickMs / 1000.0;
// "SWR?" and "FCS?" at 9600 baud: each frame and its answer (about 40 bytes) and the ticks on
// which they are read.
constexpr double kQuerySeconds = 2 * (40 * 10 / 9600.0 + 2 * kTickMs / 1000.0);

}  // namespace

double TransferMsPerBlock(unsigned baud, bool fast) {
  return fast ? LineMsPerBlock(baud) + kTurnaroundMs : kTickMs;
}

double TransferSeconds(std::int32_t blocks, unsigned baud, bool fast) {
  double s = kStartSeconds + blocks * TransferMsPerBlock(baud, fast) / 1000.0 + kClosingSeconds;
  if (blocks >= kChecksumQueryBlocks) s += kRebootTicks * kTickMs / 1000.0 + kQuerySeconds;
  return s;
}

std::string FastUploadTimeText(std::int32_t blocks, unsigned baud) {
  return MinutesEstimateText(TransferSeconds(blocks, baud, true) / 60.0);
}

std::string MinutesSecondsText(double seconds) {
  const long s = std::lround(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

std::string ExpectedTimeLine(std::int32_t blocks, std::initializer_list<unsigned> bauds) {
  std::string line = "Expected time:";
  const char* separator = " ";
  for (const unsigned baud : bauds) {
    line += separator + std::to_string(baud) + " baud " + MinutesSecondsText(TransferSeconds(blocks, baud, false)) +
            " (--fast " + MinutesSecondsText(TransferSeconds(blocks, baud, true)) + ")";
    separator = ", ";
  }
  return line;
}

}  // namespace tvu
