#include "link/unit_query.h"

#include "link/commands.h"
#include "link/unit_replies.h"

namespace tvu {
namespace {

// A running application answers at once; the version is asked a few times in case the first
// frame met the unit busy, each wait as long as the upload's.
constexpr int kVersionReplyTicks = 100;
constexpr int kVersionTries = 3;
constexpr int kChecksumReplyTicks = 200;

}  // namespace

bool UnitQuery::Step() {
  RunVars& v = line_.v;
  switch (phase_) {
    case Phase::AskVersion:
      SendFramedCommand(line_, "0000", "SWR?");
      v.ReplyTimeoutTicks = kVersionReplyTicks;
      ++version_tries_;
      phase_ = Phase::AwaitVersion;
      return true;
    case Phase::AwaitVersion: {
      const AwaitResult r = AwaitReplyLF(line_, "SWR=");
      if (r.status == WaitStatus::Received) {
        version_ = ReplyValue(r.reply.str(), "SWR=");
        phase_ = Phase::AskChecksum;
      } else if (r.status == WaitStatus::TimedOut) {
        waited_for_ = Wait::Version;
        waiting_for_ = "SWR=";
        phase_ = version_tries_ < kVersionTries ? Phase::AskVersion : Phase::NoAnswer;
      } else {
        ReportWaiting(line_, Wait::Version, v.ReplyWaitTicks, v.ReplyTimeoutTicks);
      }
      return phase_ != Phase::NoAnswer;
    }
    case Phase::AskChecksum:
      SendFramedCommand(line_, "0000", "FCS?");
      v.ReplyTimeoutTicks = kChecksumReplyTicks;
      phase_ = Phase::AwaitChecksum;
      return true;
    case Phase::AwaitChecksum: {
      const AwaitResult r = AwaitReplyLF(line_, "FCS");
      if (r.status == WaitStatus::Received) {
        checksum_ = UnitChecksumInReply(r.reply.str());
        phase_ = Phase::Done;
        return false;
      }
      if (r.status == WaitStatus::TimedOut) {
        waited_for_ = Wait::Checksum;
        waiting_for_ = "FCS";
        phase_ = Phase::NoAnswer;
        return false;
      }
      ReportWaiting(line_, Wait::Checksum, v.ReplyWaitTicks, v.ReplyTimeoutTicks);
      return true;
    }
    case Phase::Done:
    case Phase::NoAnswer: return false;
  }
  return false;
}

}  // namespace tvu
