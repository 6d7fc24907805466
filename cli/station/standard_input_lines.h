#pragma once
// The station's standard input read without waiting: what has been typed (or piped) so far, a
// line at a time, while the ports go on. A barcode scanner types like a keyboard and ends each
// read with Enter.
#include <string>
#include <vector>

namespace tvu {

class StandardInputLines {
 public:
  // Appends the whole lines that have arrived (without their line ends); false once standard
  // input has ended (a last line without its end is given then).
  bool Poll(std::vector<std::string>& lines);

 private:
  // Takes what is there without waiting; false once the input has ended (what came before the
  // end is taken all the same).
  bool ReadAvailable();
  std::string partial_;
  bool ended_ = false;
};

}  // namespace tvu
