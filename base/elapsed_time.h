#pragma once
// Elapsed time between two times of day (fractions of a day, as the clock gives them). A run
// that went over midnight ends at an earlier time of day than it started: its time is
// "unavailable".
#include <optional>
#include <string>

namespace tvu {

// Whole seconds from `start` to `now`, fractions dropped; empty when `now` is not later.
std::optional<long> ElapsedSeconds(double start, double now);
// Whole minutes (hours included, at least two digits), ":" and the seconds as two digits:
// "05:30", "65:30"; or "unavailable".
std::string ElapsedMinutesText(double start, double now);
// Whole seconds in decimal: "19", "79"; or "unavailable".
std::string ElapsedSecondsText(double start, double now);

}  // namespace tvu
