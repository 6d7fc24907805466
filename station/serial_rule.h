#pragma once
// How each unit's own serial number is had, and what is accepted as one. With no rule a run
// has no serial, as before serials existed.
#include <string>

namespace tvu {

struct SerialRule {
  bool ask = false;            // asked for before each unit: a terminal line, a scanner, the window's field
  std::string serials_file;    // ... or taken in order from this file, one a line
  std::string pattern;         // ECMAScript, matched whole; empty: any text that is not blank
  bool allow_reflash = false;  // a serial already flashed with the same image is flashed again
  bool wanted() const { return ask || !serials_file.empty(); }
};

}  // namespace tvu
