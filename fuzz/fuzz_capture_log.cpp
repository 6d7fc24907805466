// Fuzzes the virtual unit's reading of a capture log (tvuflash-sim --replay): any bytes give a
// script or a refusal with a reason, never a crash; and a program that sends exactly the script's
// requests, in order, never departs from it, however the requests are cut into writes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "sim/capture_script.h"
#include "sim/replay_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tvu::sim::ReplayScript script;
  try {
    script = tvu::sim::ParseCaptureScript(text, 0);
  } catch (const std::runtime_error&) {
    return 0;
  }
  tvu::sim::ReplayUnit unit(script, 50);
  std::size_t cut = size > 0 ? data[0] % 7 + 1 : 1;
  for (const tvu::sim::ReplayStep& step : script.steps) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(step.request.data());
    for (std::size_t at = 0; at < step.request.size(); at += cut) {
      unit.Receive(bytes + at, std::min(cut, step.request.size() - at), 38400);
      unit.Advance(1, 38400);
    }
    unit.Advance(1000, 38400);
  }
  if (unit.departed() || unit.requests_matched() != unit.requests()) std::abort();
  return 0;
}
