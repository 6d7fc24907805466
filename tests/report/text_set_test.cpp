// The set that keeps each unit serial once: every text keeps its number while the table grows
// past many sizes, texts alike but for their length or one byte stay apart, and the empty text
// and the longest a record can hold are texts like any other.
#include <gtest/gtest.h>

#include <string>

#include "report/text_set.h"

namespace tvu::report {
namespace {

TEST(TextSet, EachTextKeepsItsNumberAsTheSetGrows) {
  TextSet set;
  bool added = false;
  constexpr std::uint32_t kTexts = 200000;
  for (std::uint32_t i = 0; i < kTexts; ++i) {
    EXPECT_EQ(set.Insert("SN" + std::to_string(i), added), i);
    ASSERT_TRUE(added) << i;
  }
  for (std::uint32_t i = 0; i < kTexts; i += 997) {
    EXPECT_EQ(set.Insert("SN" + std::to_string(i), added), i);
    EXPECT_FALSE(added) << i;
    EXPECT_EQ(set.Text(i), "SN" + std::to_string(i));
  }
  EXPECT_EQ(set.size(), kTexts);
}

TEST(TextSet, TextsAlikeStayApart) {
  TextSet set;
  bool added = false;
  const std::string longest(TextSet::kLongestText, 'x');
  const std::string texts[] = {"", "a", std::string("a\0", 2), "A", "ab", longest, longest.substr(1) + "y"};
  for (std::uint32_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(set.Insert(texts[i], added), i) << i;
  for (std::uint32_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(set.Insert(texts[i], added), i) << i;
    EXPECT_EQ(set.Text(i), texts[i]) << i;
  }
  EXPECT_THROW(set.Insert(longest + "x", added), std::length_error);
}

}  // namespace
}  // namespace tvu::report
