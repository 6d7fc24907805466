#pragma once
// tvuflash station --profile FILE: the profile's keys fill the options the command line did not
// give; what it gives wins.
#include "cli/station/station_options.h"
#include "station/station_profile.h"

namespace tvu {

// The profile's keys into `o`, but for the options in o.given.
void ApplyStationProfile(const StationProfile& profile, StationOptions& o);

// Reads o.profile (when given) and applies it; false with the reason printed when the profile is
// refused.
bool TakeStationProfile(StationOptions& o);

}  // namespace tvu
