/*
 * Turns a port's status and two strings held by the caller into the plain text, tone and bar
 * length that a tile shows. LookOf fills the text rows first, then the progress, then chooses the
 * band: the phase is asked before the last result, and the cable flag is applied last, over a
 * waiting or pass band only. No state is kept between calls, so equal arguments give equal looks.
 */
#include "win32/station/tile_look.h"

#include <algorithm>
#include <cstdio>

namespace tvu::win32 {
namespace {

bool Working(PortPhase phase) {
  return phase == PortPhase::Erasing || phase == PortPhase::Sending || phase == PortPhase::Closing ||
         phase == PortPhase::Checking;
}

}  // namespace

const char* PhaseWords(PortPhase phase) {
  switch (phase) {
    case PortPhase::Opening: return "opening the port";
    case PortPhase::Waiting: return "waiting for a unit";
    case PortPhase::Erasing: return "erasing the flash";
    case PortPhase::Sending: return "sending blocks";
    case PortPhase::Closing: return "finishing the upload";
    case PortPhase::Checking: return "checking the flash";
    case PortPhase::Reopening: return "port lost: trying again";
    case PortPhase::Serial: return "scan the unit's serial number";
    case PortPhase::Done: return "done";
  }
  // For a value without a case: an empty string, not null, because LookOf puts the result into a
  // std::string.
  return "";
}

TileLook LookOf(const PortStatus& p, const std::string& result_line, const std::string& serial_note) {
  TileLook t;
  t.label = p.label;
  t.unit = "unit " + std::to_string(p.unit);
  t.phase = p.phase == PortPhase::Serial && !serial_note.empty() ? serial_note : PhaseWords(p.phase);
  t.check_cable = p.check_cable;
  t.stoppable = p.phase != PortPhase::Done;
  t.counts = std::to_string(p.ok) + " ok, " + std::to_string(p.failed) + " failed";
  // The test for blocks above zero also guards the division below.
  if (p.phase == PortPhase::Sending && p.blocks > 0) {
    char text[96];
    std::snprintf(text, sizeof text, "block %d of %d, %.1f blocks/s", p.block, p.blocks, p.rate);
    t.progress = text;
    // 1000LL makes the product 64-bit before the division, which rounds down: block 812 of 2052
    // gives 395. The clamp keeps the bar inside its row if the block lies outside 0..blocks.
    t.permille = static_cast<int>(std::clamp<long long>(1000LL * p.block / p.blocks, 0, 1000));
  }
  // Opening, Waiting, Serial and Done are not working phases, so they fall through to the last
  // result and the operator still sees how the last unit ended.
  if (Working(p.phase)) {
    // A new unit began: the last one's colour and reason give way.
    t.tone = TileTone::Working;
    t.big = "WORKING";
  } else if (p.phase == PortPhase::Reopening) {
    t.tone = TileTone::CheckCable;
    t.big = "CHECK CABLE";
  } else if (p.last_result.empty()) {
    t.tone = TileTone::Waiting;
    t.big = "WAITING";
  } else if (p.last_result == "success") {
    t.tone = TileTone::Pass;
    t.big = "PASS";
  } else {
    t.tone = TileTone::Fail;
    t.big = "FAIL";
    t.reason = result_line.empty() ? p.last_result : result_line;
  }
  // A flagged port that has nothing worse to say says so in the band.
  if (p.check_cable && (t.tone == TileTone::Waiting || t.tone == TileTone::Pass)) {
    t.tone = TileTone::CheckCable;
    t.big = "CHECK CABLE";
  }
  return t;
}

}  // namespace tvu::win32
