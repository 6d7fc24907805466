/*
 * Appends starts in four-byte form until one no longer fits, then moves all of them to eight bytes
 * for good.
 */
#include "report/unit_times.h"

namespace tvu::report {

void UnitTimes::Add(std::int64_t utc, bool flag) {
  if (!wide_ && times_.empty()) base_ = utc;
  if (!wide_ && (utc - base_ < -kHalfRange || utc - base_ >= kHalfRange)) {
    // utc(i) and flag(i) read the narrow entries only while wide_ is false, so it is set after
    // this copy.
    for (std::uint64_t i = 0; i < times_.size(); ++i) wide_times_.push_back(this->utc(i) * 2 + (this->flag(i) ? 1 : 0));
    times_.clear();
    times_.shrink_to_fit();
    wide_ = true;
  }
  if (wide_) {
    wide_times_.push_back(utc * 2 + (flag ? 1 : 0));
  } else {
    times_.push_back(static_cast<std::uint32_t>((utc - base_ + kHalfRange) * 2 + (flag ? 1 : 0)));
  }
}

}  // namespace tvu::report
