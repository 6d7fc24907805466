// Record ids: the UUID version 7 layout, and ids that never repeat and sort in the order they
// were made, within one millisecond, across a used-up sequence and after the clock steps back.
#include "record/record_id.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tvu {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(RecordId, LaysOutTimeVersionSequenceVariantAndRandomBits) {
  const unsigned char random[8] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  // 2027-01-04T12:00:00.123Z, sequence 0xABC
  EXPECT_EQ(RecordIdText(1799064000123ull, 0x0ABC, random), "01a2e092-167b-7abc-bf01-020304050607");
  const unsigned char zeros[8] = {};
  EXPECT_EQ(RecordIdText(0, 0, zeros), "00000000-0000-7000-8000-000000000000");
}

TEST(RecordId, OneMillisecondsIdsAreDistinctAndAscending) {
  // More ids than one millisecond's sequence holds: the later ones borrow the next millisecond.
  // A time after every id this process made so far: one millisecond's sequence really runs out.
  const system_clock::time_point now =
      std::chrono::time_point_cast<milliseconds>(system_clock::now() + std::chrono::hours(24));
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::vector<std::string> ids;
  for (int i = 0; i < 5000; ++i) ids.push_back(NewRecordId(now));
  for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]) << "at " << i;
  EXPECT_TRUE(std::regex_match(ids.front(), shape)) << ids.front();
  EXPECT_TRUE(std::regex_match(ids.back(), shape)) << ids.back();
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(RecordId, AClockThatStepsBackStillGivesALaterId) {
  // After every id this process made so far (the ids follow one another across tests).
  const system_clock::time_point now =
      std::chrono::time_point_cast<milliseconds>(system_clock::now() + std::chrono::hours(48));
  const std::string before = NewRecordId(now);
  const std::string after_step_back = NewRecordId(now - std::chrono::hours(1));
  const std::string later = NewRecordId(now + milliseconds(5));
  EXPECT_LT(before, after_step_back);
  EXPECT_LT(after_step_back, later);
  // A later millisecond shows in the id's time bits.
  const auto later_ms = static_cast<std::uint64_t>((now + milliseconds(5)).time_since_epoch() / milliseconds(1));
  EXPECT_EQ(later.substr(0, 13), RecordIdText(later_ms, 0, {}).substr(0, 13));
}

}  // namespace
}  // namespace tvu
