/*
 * Hands serial lines to askers in the order they began to wait. An asker joins a queue, lines are
 * refilled only when none are left, and the front line goes to the front asker, who must then
 * queue anew. A source tries its own offered text before the shared feed.
 */
#include "station/serial_source.h"

#include <algorithm>
#include <memory>

#include "base/text_reader.h"

namespace tvu {

SerialFeed::SerialFeed(Refill refill) : refill_(std::move(refill)) {}

SerialFeed SerialFeed::FromFile(const std::string& path) {
  auto lines = std::make_shared<std::vector<std::string>>();
  TextReader reader;
  reader.Open(path);
  std::string line;
  while (reader.ReadLine(line)) lines->push_back(line);
  reader.Close();
  // The first call hands over the whole file and returns false, so Pull does not call it again.
  return SerialFeed([lines](std::vector<std::string>& out) {
    out.insert(out.end(), lines->begin(), lines->end());
    lines->clear();
    return false;
  });
}

void SerialFeed::Pull() {
  if (!more_ || !lines_.empty() || !refill_) return;
  std::vector<std::string> arrived;
  more_ = refill_(arrived);
  lines_.insert(lines_.end(), arrived.begin(), arrived.end());
}

std::optional<std::string> SerialFeed::Take(const void* asker) {
  // Queued once however often it polls, so an asker keeps its place.
  if (std::find(waiting_.begin(), waiting_.end(), asker) == waiting_.end()) waiting_.push_back(asker);
  Pull();
  if (lines_.empty() || waiting_.front() != asker) return std::nullopt;
  waiting_.pop_front();
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void SerialFeed::Withdraw(const void* asker) {
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), asker), waiting_.end());
}

bool SerialFeed::Ended() {
  Pull();
  return lines_.empty() && !more_;
}

// The feed holds this source's bare address, so it must outlive the source; an entry left behind
// would block those after it.
SerialSource::~SerialSource() { Withdraw(); }

std::optional<std::string> SerialSource::Take() {
  if (!offered_.empty()) {
    std::string text = std::move(offered_.front());
    offered_.pop_front();
    // A port served from outside does not hold its place in the feed's line.
    Withdraw();
    return text;
  }
  if (feed_ == nullptr) return std::nullopt;
  return feed_->Take(this);
}

void SerialSource::Withdraw() {
  if (feed_ != nullptr) feed_->Withdraw(this);
}

// Without a feed this is never true, as Offer may still bring text.
bool SerialSource::Ended() { return offered_.empty() && (feed_ == nullptr ? false : feed_->Ended()); }

}  // namespace tvu
