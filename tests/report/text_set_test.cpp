// The set that keeps each unit serial once: every text keeps its id and its owner's value while
// the table grows past many sizes, texts alike but for their length or one byte stay apart, and
// the empty text and lengths at each size of the length's bytes are texts like any other.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "report/text_set.h"

namespace tvu::report {
namespace {

TEST(TextSet, EachTextKeepsItsIdAndValueAsTheSetGrows) {
  TextSet set;
  bool added = false;
  constexpr std::uint32_t kTexts = 200000;
  std::map<std::uint32_t, std::uint32_t> ids;  // id -> the text's number
  for (std::uint32_t i = 0; i < kTexts; ++i) {
    const std::uint32_t id = set.Insert("SN" + std::to_string(i), added);
    ASSERT_TRUE(added) << i;
    EXPECT_EQ(set.Value(id), 0u);
    set.SetValue(id, i * 7);
    ASSERT_TRUE(ids.emplace(id, i).second) << "two texts with one id: " << i;
  }
  for (const auto& [id, i] : ids) {
    if (i % 997 != 0) continue;
    EXPECT_EQ(set.Insert("SN" + std::to_string(i), added), id);
    EXPECT_FALSE(added) << i;
    EXPECT_EQ(set.Text(id), "SN" + std::to_string(i));
    EXPECT_EQ(set.Value(id), i * 7);
  }
  EXPECT_EQ(set.size(), kTexts);
}

TEST(TextSet, TextsAlikeStayApart) {
  TextSet set;
  bool added = false;
  const std::string texts[] = {"", "a", std::string("a\0", 2), "A", "ab", std::string(127, 'x'), std::string(128, 'x'),
                               std::string(16383, 'y'), std::string(16384, 'y'), std::string(70000, 'z'),
                               std::string(69999, 'z') + "Z"};
  std::vector<std::uint32_t> ids;
  for (const std::string& t : texts) ids.push_back(set.Insert(t, added));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(set.Insert(texts[i], added), ids[i]) << i;
    EXPECT_FALSE(added) << i;
    EXPECT_EQ(set.Text(ids[i]), texts[i]) << i;
  }
  EXPECT_THROW(set.Insert(std::string(TextSet::kLongestText + 1, 'x'), added), std::length_error);
}

}  // namespace
}  // namespace tvu::report
