#pragma once
// Each unit's start with one flag beside it, in the order read: four bytes a unit while the
// starts lie within 34 years of the first one read (any station's records do), eight beyond.
#include <cstdint>
#include <deque>

namespace tvu::report {

class UnitTimes {
 public:
  void Add(std::int64_t utc, bool flag);
  std::int64_t utc(std::uint64_t i) const {
    return wide_ ? wide_times_[i] >> 1 : base_ + (static_cast<std::int64_t>(times_[i] >> 1) - kHalfRange);
  }
  bool flag(std::uint64_t i) const { return ((wide_ ? static_cast<std::uint64_t>(wide_times_[i]) : times_[i]) & 1) != 0; }
  std::uint64_t size() const { return wide_ ? wide_times_.size() : times_.size(); }
  bool empty() const { return size() == 0; }

 private:
  static constexpr std::int64_t kHalfRange = std::int64_t{1} << 30;  // seconds either side of base_
  std::int64_t base_ = 0;
  bool wide_ = false;
  std::deque<std::uint32_t> times_;      // (utc - base_ + kHalfRange) * 2 + flag
  std::deque<std::int64_t> wide_times_;  // utc * 2 + flag
};

}  // namespace tvu::report
