#include "link/rx_text.h"

#include <string>

namespace tvu {

void ReadMessage(RunContext& c) {
  std::string got;
  c.Serial1.ReadString(got, kShortTextMax);
  c.v.RxText += got;
  c.CaptureWrite(c.v.RxText, "[in]");
}

void Serial1Message(RunContext& c, const ShortText& message) {
  c.v.RxText = message;
  c.CaptureWrite(c.v.RxText, "[in]");
}

}  // namespace tvu
