#pragma once
// Names with numbers in them in the order people count: COM5 before COM12, ttyUSB2 before
// ttyUSB10. Runs of digits compare by their value, the rest letter by letter, either case alike.
#include <string>

namespace tvu {

bool NaturalLess(const std::string& a, const std::string& b);

// The same, as a map's or set's order.
struct NaturalOrder {
  bool operator()(const std::string& a, const std::string& b) const { return NaturalLess(a, b); }
};

}  // namespace tvu
