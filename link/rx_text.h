#pragma once
// Received text: what the unit sent and no wait has taken yet collects in RxText.
#include "link/line.h"

namespace tvu {

// OnRxData handler: reads all that waits (zero bytes are left out) and appends it to RxText, cut
// at 255 characters; logged with "[in]" once per notification.
void ReadMessage(Line& c);
// OnMessage handler (only raised in the component's message mode): RxText := the message.
void Serial1Message(Line& c, const ShortText& message);

}  // namespace tvu
