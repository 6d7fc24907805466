#include "cli/station/station_profile_options.h"

#include <iostream>

namespace tvu {

void ApplyStationProfile(const StationProfile& p, StationOptions& o) {
  const auto given = [&o](const char* name) { return o.given.count(name) > 0; };
  o.profile_name = p.name;
  if (!given("input") && !p.image.empty()) o.input = p.image;
  // The image's digest holds for whichever image is flashed: one named on the command line
  // instead must be the same image.
  o.expected_sha256 = p.image_sha256;
  if (!given("--port") && !given("--simulate")) {
    o.ports = p.ports;
    o.simulate = p.simulate;
  }
  if (!given("--baud") && p.baud) o.baud = *p.baud;
  if (!given("--count") && p.count) o.count = *p.count;
  if (!given("--fast") && p.fast) o.common.fast_transfer = *p.fast;
  if (!given("--capture") && p.capture) o.common.capture = *p.capture;
  if (!given("--give-up-after") && p.give_up_after) o.common.limits.give_up_after_seconds = *p.give_up_after;
  if (!given("--max-resends") && p.max_resends) o.common.limits.max_resends = *p.max_resends;
  if (!given("--reconnect-within") && p.reconnect_within) {
    o.common.limits.reconnect_within_seconds = *p.reconnect_within;
  }
  if (!given("--on-record-timeout") && p.on_record_timeout) o.common.on_record_timeout = *p.on_record_timeout;
  if (!given("--record") && !p.record.empty()) o.common.record = p.record;
  if (!given("--forward") && !p.forward.empty()) o.common.forward = p.forward;
  if (!given("--on-record") && !p.on_record.empty()) o.common.on_record = p.on_record;
  if (!given("--data-dir") && !p.data_dir.empty()) o.common.data_dir = p.data_dir;
  if (!given("--require-signature") && !p.require_signature.empty()) {
    o.common.require_signature = p.require_signature;
    if (!given("--signature")) o.common.signature = p.signature;
  }
  if (p.has_serials) {
    // The command line's serial options override the profile's, one by one; --ask-serial and
    // --serials take each other's place.
    const bool source_given = given("--ask-serial") || given("--serials");
    if (!source_given) {
      o.serials.ask = p.serials.ask;
      o.serials.serials_file = p.serials.serials_file;
    }
    if (!given("--serial-pattern")) o.serials.pattern = p.serials.pattern;
    if (!given("--allow-reflash")) o.serials.allow_reflash = p.serials.allow_reflash;
  }
}

bool TakeStationProfile(StationOptions& o) {
  if (o.profile.empty()) return true;
  StationProfile profile;
  std::string error;
  if (!LoadStationProfile(o.profile, profile, error)) {
    std::cerr << "error: " << error << std::endl;
    return false;
  }
  ApplyStationProfile(profile, o);
  return true;
}

}  // namespace tvu
