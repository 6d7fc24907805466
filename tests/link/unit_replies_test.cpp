// The application's replies as the upload's checks and the command line's check read them, and
// the one rule that says a unit holds the block file's firmware.
#include <gtest/gtest.h>

#include <string>

#include "link/unit_replies.h"

namespace tvu {
namespace {

struct ChecksumCase {
  const char* name;
  const char* unit;
  const char* file;
  bool same;
};

class Checksums : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksums, AreTheSameFourHexDigits) {
  const ChecksumCase& k = GetParam();
  EXPECT_EQ(SameChecksum(k.unit, k.file), k.same);
  EXPECT_EQ(SameChecksum(k.file, k.unit), k.same);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Checksums,
    ::testing::Values(ChecksumCase{"Equal", "4193", "4193", true}, ChecksumCase{"EitherCase", "ab0F", "AB0f", true},
                      ChecksumCase{"Different", "4193", "4194", false},
                      // A reply cut short or garbled verifies nothing, not even against itself.
                      ChecksumCase{"ThreeDigits", "419", "419", false}, ChecksumCase{"NotHex", "41G3", "41G3", false},
                      ChecksumCase{"Empty", "", "", false}, ChecksumCase{"SignedText", "+123", "+123", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitReplies, ValueBehindItsNameWithoutTheLineEnd) {
  EXPECT_EQ(ReplyValue(">0000/SWR=1.01\r\n", "SWR="), "1.01");
  EXPECT_EQ(ReplyValue(">0000/SWR=\r\n", "SWR="), "");
  EXPECT_EQ(ReplyValue(">0000/FCS=Main:4193\r\n", "SWR="), "");
}

TEST(UnitReplies, ChecksumIsBehindMain) {
  EXPECT_EQ(UnitChecksumInReply(">0000/FCS=Boot:12AB Main:4193\r\n"), "4193");
  // Cut short: what there is.
  EXPECT_EQ(UnitChecksumInReply(">0000/FCS=Main:41"), "41");
  // Without "Main" the position counts from the start, as it always did: no checksum that
  // could match a block file's.
  EXPECT_FALSE(SameChecksum(UnitChecksumInReply(">0000/FCS=4193\r\n"), "4193"));
}

}  // namespace
}  // namespace tvu
