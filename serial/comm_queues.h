#pragma once
// What every driver keeps for its open port as the old communications driver did: the event
// mask with the event word it gathers, and the receive queue of the size the port was opened
// with. Written once for the drivers over the system's port and over QSerialPort.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace tvu {

class CommEventWord {
 public:
  void Reset() { mask_ = events_ = 0; }
  // Events outside the new mask are forgotten.
  void SetMask(std::uint16_t mask) {
    mask_ = mask;
    events_ &= mask;
  }
  // The word as it stands; the bits of `clear` are cleared after reading.
  std::uint16_t Take(std::uint16_t clear) {
    const std::uint16_t word = events_;
    events_ = static_cast<std::uint16_t>(events_ & ~clear);
    return word;
  }
  // Records `event` when the mask asks for it; false (nothing recorded) otherwise.
  bool Raise(std::uint16_t event) {
    if ((mask_ & event) == 0) return false;
    events_ |= event;
    return true;
  }

 private:
  std::uint16_t mask_ = 0;
  std::uint16_t events_ = 0;
};

class ReceiveQueue {
 public:
  // Empty, holding at most `limit` bytes from now on.
  void Reset(std::size_t limit) {
    bytes_.clear();
    limit_ = limit;
  }
  void Clear() { bytes_.clear(); }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  std::size_t room() const { return limit_ > bytes_.size() ? limit_ - bytes_.size() : 0; }
  // Appends as much of `n` bytes as there is room for; returns how many were kept.
  std::size_t Append(const std::uint8_t* data, std::size_t n) {
    const std::size_t keep = std::min(n, room());
    bytes_.insert(bytes_.end(), data, data + keep);
    return keep;
  }
  // Moves up to `max` bytes into `buf`; returns how many.
  std::size_t Take(std::uint8_t* buf, std::size_t max) {
    const std::size_t n = std::min(max, bytes_.size());
    std::copy_n(bytes_.begin(), n, buf);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

 private:
  std::deque<std::uint8_t> bytes_;
  std::size_t limit_ = 0;
};

}  // namespace tvu
