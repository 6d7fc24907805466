// Units' starts kept four bytes each: a start far from the first (a clock set to 1970, a record
// written by hand for 2099) turns the store to eight bytes each with every start and flag kept.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "report/unit_times.h"

namespace tvu::report {
namespace {

TEST(UnitTimes, KeepEveryStartAndFlagNearAndFarFromTheFirst) {
  const std::int64_t first = 1797897600;  // 2026-12-22
  const std::int64_t limit = std::int64_t{1} << 30;
  const std::vector<std::pair<std::int64_t, bool>> near = {
      {first, true}, {first - 1, false}, {first + limit - 1, true}, {first - limit, false}, {first + 3600, true}};
  UnitTimes times;
  for (const auto& [utc, flag] : near) times.Add(utc, flag);
  for (std::size_t i = 0; i < near.size(); ++i) {
    EXPECT_EQ(times.utc(i), near[i].first) << i;
    EXPECT_EQ(times.flag(i), near[i].second) << i;
  }
  std::vector<std::pair<std::int64_t, bool>> all = near;
  const std::vector<std::pair<std::int64_t, bool>> far = {{first + limit, false}, {-62167219200, true}, {first + 7, true}};
  for (const auto& [utc, flag] : far) {
    times.Add(utc, flag);
    all.push_back({utc, flag});
  }
  ASSERT_EQ(times.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(times.utc(i), all[i].first) << i;
    EXPECT_EQ(times.flag(i), all[i].second) << i;
  }
}

}  // namespace
}  // namespace tvu::report
