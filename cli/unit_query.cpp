/*
 * Runs a two-question exchange as a state machine: one step sends a question, later steps look for
 * its reply. The checksum is asked only once the version has arrived. A wait that finally runs out
 * ends in NoAnswer and leaves the awaited text for the caller. The free functions cut a value out
 * of a reply and compare checksums.
 */
#include "cli/unit_query.h"

#include <cctype>

#include "link/commands.h"

namespace tvu {
namespace {

// A running application answers at once; the version is asked a few times in case the first
// frame met the unit busy, each wait as long as the upload's.
constexpr int kVersionReplyTicks = 100;
constexpr int kVersionTries = 3;
constexpr int kChecksumReplyTicks = 200;

}  // namespace

std::string ReplyValueOf(const std::string& reply, const std::string& name) {
  const std::size_t at = reply.find(name);
  if (at == std::string::npos) return {};
  std::string value = reply.substr(at + name.size());
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
  return value;
}

bool SameChecksum(const std::string& unit, const std::string& file) {
  // A checksum that is missing or cut short never matches, not even another empty one.
  if (unit.size() != 4 || file.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    // The casts matter: the ctype functions are undefined for negative char values.
    if (!std::isxdigit(static_cast<unsigned char>(unit[i])) || !std::isxdigit(static_cast<unsigned char>(file[i])) ||
        std::toupper(static_cast<unsigned char>(unit[i])) != std::toupper(static_cast<unsigned char>(file[i]))) {
      return false;
    }
  }
  return true;
}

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
        version_ = ReplyValueOf(r.reply.str(), "SWR=");
        phase_ = Phase::AskChecksum;
      } else if (r.status == WaitStatus::TimedOut) {
        waiting_for_ = "SWR=";
        // The try was counted when it was sent, so the first two timeouts ask again on the next
        // tick and the third gives up.
        phase_ = version_tries_ < kVersionTries ? Phase::AskVersion : Phase::NoAnswer;
      } else {
        ReportWaiting(line_, "waiting for SWR=", v.ReplyWaitTicks, v.ReplyTimeoutTicks);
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
        const std::string& reply = r.reply.str();
        const std::size_t at = reply.find("Main:");
        // Skips the five characters of "Main:", so "Main:1a2B" gives "1a2B". A reply without it
        // still ends in Done, with an empty checksum.
        checksum_ = at == std::string::npos ? std::string() : reply.substr(at + 5, 4);
        phase_ = Phase::Done;
        return false;
      }
      if (r.status == WaitStatus::TimedOut) {
        waiting_for_ = "FCS";
        phase_ = Phase::NoAnswer;
        return false;
      }
      ReportWaiting(line_, "waiting for FCS", v.ReplyWaitTicks, v.ReplyTimeoutTicks);
      return true;
    }
    case Phase::Done:
    case Phase::NoAnswer: return false;
  }
  return false;
}

}  // namespace tvu
