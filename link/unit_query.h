#pragma once
// Asks a running unit's application, at 9600 baud in the remote-control frame, for its software
// version ("SWR?") and its flash checksum ("FCS?"), as the upload does after its blocks; nothing
// else is sent, so nothing on the unit changes. One step per tick.
#include <string>

#include "link/line.h"

namespace tvu {

class UnitQuery {
 public:
  explicit UnitQuery(Line& line) : line_(line) {}
  // One tick; false once the answers are in or a wait ran out.
  bool Step();
  bool answered() const { return phase_ == Phase::Done; }
  const std::string& version() const { return version_; }
  // The four characters behind "Main:" in the "FCS" reply.
  const std::string& checksum() const { return checksum_; }
  // For a wait that ran out: what was asked, and the reply's word it waited for ("SWR=", "FCS").
  Wait waited_for() const { return waited_for_; }
  const std::string& waiting_for() const { return waiting_for_; }

 private:
  enum class Phase { AskVersion, AwaitVersion, AskChecksum, AwaitChecksum, Done, NoAnswer };
  Line& line_;
  Phase phase_ = Phase::AskVersion;
  int version_tries_ = 0;
  Wait waited_for_ = Wait::None;
  std::string version_, checksum_, waiting_for_;
};

}  // namespace tvu
