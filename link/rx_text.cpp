#include "link/rx_text.h"

#include <string>

namespace tvu {

void ReadMessage(Line& c) {
  // Everything that waits, not one read's worth: what is left behind would only wait for the
  // next arrival, behind newer bytes (and grow without end on a flooding line).
  std::string got;
  while (c.Serial1.ReadString(got, kShortTextMax) > 0) {
    c.v.RxText += got;
    if (!got.empty()) c.v.HeardFromUnit = true;
    got.clear();
  }
  c.CaptureWrite(c.v.RxText, "[in]");
}

void Serial1Message(Line& c, const ShortText& message) {
  c.v.RxText = message;
  c.v.HeardFromUnit = true;
  c.CaptureWrite(c.v.RxText, "[in]");
}

}  // namespace tvu
