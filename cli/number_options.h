#pragma once
// Checks of the numeric options: a text that is no number, or one out of range, is refused with
// one short line that names the option, the range and what was given ("--max-resends: abc is not
// a whole number from 0 to 1000000"). The range shows in --help as "in [MIN - MAX]".
#include <CLI/CLI.hpp>

namespace tvu {

// Digits only (a leading minus sign where min is below 0), from min to max.
CLI::Validator WholeNumber(long long min, long long max);
// A decimal number (digits, one point), from min to max.
CLI::Validator DecimalNumber(double min, double max);
// A line speed the unit's boot block locks on to: 38400 or 57600.
CLI::Validator LineSpeed();

// The upper bound of every run limit given in seconds: a day.
inline constexpr int kMaxLimitSeconds = 86400;
// The upper bound of --max-resends.
inline constexpr int kMaxResendsLimit = 1000000;

}  // namespace tvu
