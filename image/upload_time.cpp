#include "image/upload_time.h"

#include <cmath>

namespace tvu {

double BaudFactor(unsigned baud) {
  switch (baud) {
    case 57600: return 1.0;
    case 38400: return 1.1;
    case 19200: return 1.5;
    case 9600: return 2.0;
    case 4800: return 3.0;
    case 2400: return 5.0;
    case 1200: return 10.0;
    default: return 3.0;
  }
}

std::string GeneralNumberText(double w) {
  if (!std::isfinite(w)) return std::isnan(w) ? "NAN" : (w > 0 ? "INF" : "-INF");
  if (w == 0) return "0";
  const bool negative = w < 0;
  const long double a = std::fabs(static_cast<long double>(w));
  int e = static_cast<int>(std::floor(std::log10(a)));
  // Two significant digits m (10..99) times 10^(e-1).
  long double m = std::floor(a * std::pow(10.0L, 1 - e) + 0.5L);
  if (m >= 100) {
    m = 10;
    ++e;
  } else if (m < 10) {  // log10 came out a little high
    --e;
    m = std::floor(a * std::pow(10.0L, 1 - e) + 0.5L);
  }
  const long long digits = static_cast<long long>(m);
  std::string s;
  if (e >= 1) {
    s = std::to_string(digits);
    s.append(static_cast<std::size_t>(e - 1), '0');
  } else {
    // 0.d1d2 with (-e) zeros after the point before d1, or d1.d2 for e == 0.
    std::string d = std::to_string(digits);
    if (e == 0) {
      s = d.substr(0, 1) + "." + d.substr(1);
    } else {
      s = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d;
    }
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return negative ? "-" + s : s;
}

namespace {

// Minutes in quarters (x is their number, not yet rounded) as the window words them.
std::string QuarterMinutesText(double x) {
  const double n = std::floor(x + 0.5);
  const double w = n / 4.0;
  if (w < 0.8) return " less than 1 minute";
  if (w < 1.5) return " about 1 minute";
  return " about " + GeneralNumberText(w) + " minutes";
}

// A block of 135 bytes out and the 11-byte request line in.
constexpr double kLineBytesPerBlock = 135 + 11;
constexpr double kBitsPerByte = 10;

}  // namespace

std::string UploadTimeText(std::int32_t blocks, unsigned baud) {
  return QuarterMinutesText(BaudFactor(baud) * blocks / 487.0 * 2.0);
}

double LineMsPerBlock(unsigned baud) {
  if (baud == 0) return 0;
  return kLineBytesPerBlock * kBitsPerByte * 1000.0 / baud;
}

std::string MinutesEstimateText(double minutes) { return QuarterMinutesText(minutes * 4.0); }


}  // namespace tvu
