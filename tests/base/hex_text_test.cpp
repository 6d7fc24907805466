// Hexadecimal text and the integer parser.
#include <gtest/gtest.h>

#include <optional>

#include "base/hex_text.h"

namespace tvu {
namespace {

// Checks fixed-width hex output and two parsers that answer std::nullopt for text they cannot take
// whole, never a partial value.
TEST(HexText, UpperCaseWithLeadingZeros) {
  EXPECT_EQ(HexText(0x80, 6), "000080");
  EXPECT_EQ(HexText(0xFF01, 4), "FF01");
  // Four digits hold 16 bits, so the leading 1 of 0x12345 is dropped without an error.
  EXPECT_EQ(HexText(0x12345, 4), "2345");  // the low digits
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x7F};
  EXPECT_EQ(HexBytesText(bytes, 3), "00AB7F");
}

TEST(HexText, ReadsEitherCase) {
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), -1);
  EXPECT_EQ(ParseHex("ff01"), 0xFF01u);
  EXPECT_EQ(ParseHex("3FFF80"), 0x3FFF80u);
  EXPECT_EQ(ParseHex(""), std::nullopt);
  EXPECT_EQ(ParseHex("12 4"), std::nullopt);
  // The limit shows in the ninth digit, since eight digits already fill 32 bits.
  EXPECT_EQ(ParseHex("123456789"), std::nullopt);  // more than 32 bits
}

struct DecimalCase {
  const char* text;
  std::optional<long> value;
};

// A blank is accepted before the number but not after it, one sign at most is taken, and leading
// zeros do not mean octal: "0009" is 9.
TEST(ParseDecimal, WholeNumbersOnly) {
  for (const DecimalCase& c : {DecimalCase{"1", 1}, {"-3", -3}, {"+7", 7}, {" 12", 12}, {"0009", 9},
                               {"", std::nullopt}, {" ", std::nullopt}, {"12 ", std::nullopt}, {"1x", std::nullopt},
                               {"x1", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
                               {"99999999999999999999", std::nullopt}, {"3.5", std::nullopt}}) {
    EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tvu
