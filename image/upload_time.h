#pragma once
// The estimate of an upload's duration shown with the block count.
#include <string>

#include <cstdint>

namespace tvu {

// The factor of the estimate for a line speed (1.0 at 57600 baud, 1.1 at 38400 ...).
double BaudFactor(unsigned baud);

// " less than 1 minute", " about 1 minute" or " about " + minutes + " minutes", for `blocks`
// blocks at `baud`.
std::string UploadTimeText(std::int32_t blocks, unsigned baud);

// Milliseconds the line itself needs for one block at `baud`: the 135-byte block and the unit's
// "SEND BLOCK" CR request (11 bytes), 10 bits a byte both ways.
double LineMsPerBlock(unsigned baud);

// A duration in minutes in the same words, to a quarter minute.
std::string MinutesEstimateText(double minutes);

// w rounded to two significant digits (a halfway value rounds up), without trailing zeros and
// with a decimal point only when a fractional digit remains: 1.5, 2, 2.3, 5.8, 11, 34.
// From 100 on the value is written as a whole number (112.25 gives 110), not in exponent form.
std::string GeneralNumberText(double w);

}  // namespace tvu
