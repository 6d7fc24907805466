/*
 * Judges a serial in steps, the first refusal ending the check: the pattern, the units in
 * progress, then those flashed before with this image. Check reserves nothing, so the caller must
 * Claim an accepted serial to keep other ports off it.
 */
#include "station/serial_gate.h"

namespace tvu {

SerialGate::SerialGate(const SerialRule& rule, std::string sha256)
    : pattern_(rule.pattern), allow_reflash_(rule.allow_reflash), sha256_(std::move(sha256)) {}

SerialVerdict SerialGate::Check(const std::string& serial) const {
  SerialVerdict v;
  v.refusal = pattern_.Refusal(serial);
  if (!v.refusal.empty()) return v;
  // One unit is on one port at a time, whatever the line allows.
  if (const auto busy = in_progress_.find(serial); busy != in_progress_.end()) {
    v.refusal = "unit S/N " + serial + " is being flashed at " + busy->second;
    return v;
  }
  if (const FlashedUnit* earlier = flashed_.Find(serial, sha256_)) {
    // With reflash allowed, refusal stays empty: the serial is taken, with a note.
    if (allow_reflash_) {
      v.note = FlashedBeforeText(serial, *earlier) + "; flashed again (--allow-reflash)";
    } else {
      v.refusal = FlashedBeforeText(serial, *earlier) + ": refused (--allow-reflash flashes it again)";
    }
  }
  return v;
}

}  // namespace tvu
