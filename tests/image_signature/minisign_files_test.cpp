// minisign's key and signature files read as minisign writes them, and every way a damaged one
// is refused with what is wrong.
#include "image/signature/minisign_files.h"

#include <gtest/gtest.h>

#include <string>

#include "image/signature/base64_bytes.h"
#include "minisign_fixture.h"

namespace tvu {
namespace {

using testing::kKeyId;
using testing::kLegacySignature;
using testing::kPrehashedSignature;
using testing::kPublicKey;

// Feeds minisign key and signature texts straight to the parsers, with no files and no
// cryptography involved. Each parser returns a variant holding either the parsed value or a
// MinisignFault with a reason, so the tests first check which one they got and then look inside.
// Damaged texts are made from the good fixture by cutting it or by replacing a piece, and the
// reason must name the line or length at fault. The base64 decoder beneath is tested at the end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced. If the piece is absent, find gives npos and replace throws
  // std::out_of_range, so a case that no longer fits the fixture fails instead of testing
  // undamaged text.
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(MinisignFiles, ReadTheKeyAsAFileALineOrWithWindowsLineEnds) {
  const std::string file = kPublicKey;
  const std::string line = file.substr(file.find('\n') + 1);
  std::string crlf = Replaced(file, "\n", "\r\n");
  for (const std::string& text : {file, line, crlf}) {
    const auto key = ParsePublicKey(text);
    // The message after << is evaluated only when the assertion fails; at any other time std::get
    // on the fault would throw.
    ASSERT_TRUE(std::holds_alternative<MinisignPublicKey>(key)) << std::get<MinisignFault>(key).reason;
    // The id is the one minisign wrote in the key's comment.
    EXPECT_EQ(KeyIdText(std::get<MinisignPublicKey>(key).key_id), kKeyId);
  }
}

TEST(MinisignFiles, ReadBothKindsOfSignature) {
  const auto prehashed = ParseSignature(kPrehashedSignature);
  ASSERT_TRUE(std::holds_alternative<MinisignSignature>(prehashed));
  // The flag comes from the first two decoded bytes: "RUQ..." begins with 'E','D' for prehashed,
  // "RWQ..." with 'E','d' for legacy.
  EXPECT_TRUE(std::get<MinisignSignature>(prehashed).prehashed);
  EXPECT_EQ(std::get<MinisignSignature>(prehashed).trusted_comment, "release 1.0 test");
  EXPECT_EQ(KeyIdText(std::get<MinisignSignature>(prehashed).key_id), kKeyId);
  const auto legacy = ParseSignature(kLegacySignature);
  ASSERT_TRUE(std::holds_alternative<MinisignSignature>(legacy));
  EXPECT_FALSE(std::get<MinisignSignature>(legacy).prehashed);
  EXPECT_EQ(std::get<MinisignSignature>(legacy).trusted_comment, "legacy release");
}

TEST(MinisignFiles, KeyIdsArePrintedWithoutLeadingZeros) {
  // The id is stored with its lowest byte first, so printing starts from the last byte: 0x0C gives
  // "C", then 2D, EB and so on down to 05, making 15 digits instead of 16.
  EXPECT_EQ(KeyIdText({0x05, 0xAD, 0x73, 0x82, 0xAD, 0xEB, 0x2D, 0x0C}), "C2DEBAD8273AD05");
  // Stripping zeros stops at the last digit, so the text is never empty.
  EXPECT_EQ(KeyIdText({}), "0");
}

struct DamagedSignature {
  const char* name;
  std::string text;
  // A piece of the expected reason, not the whole of it; the test searches for it.
  const char* reason;
};

class DamagedSignatures : public ::testing::TestWithParam<DamagedSignature> {};

TEST_P(DamagedSignatures, AreRefusedWithTheReason) {
  const auto parsed = ParseSignature(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<MinisignFault>(parsed));
  EXPECT_NE(std::get<MinisignFault>(parsed).reason.find(GetParam().reason), std::string::npos)
      << std::get<MinisignFault>(parsed).reason;
}

// A std::string copy of the character array, so that the cases can cut it with find and substr.
const std::string kSig = kPrehashedSignature;
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSignatures,
    ::testing::Values(
        DamagedSignature{"Empty", "", "0 of its 4 lines"},
        DamagedSignature{"CutAfterTwoLines", kSig.substr(0, kSig.find("trusted comment: release")), "2 of its 4 lines"},
        DamagedSignature{"CutInsideTheLastLine", kSig.substr(0, kSig.size() - 20), "line 4 (the trusted comment's signature)"},
        DamagedSignature{"NoUntrustedComment", Replaced(kSig, "untrusted comment: ", "comment: "), "line 1"},
        DamagedSignature{"NoTrustedComment", Replaced(kSig, "trusted comment: release", "release"), "line 3"},
        DamagedSignature{"NotBase64", Replaced(kSig, "RUQFrX", "RUQ*rX"), "line 2 (the signature) is not base64"},
        DamagedSignature{"TooShort", Replaced(kSig, "RUQFrXOC", ""), "line 2 (the signature) holds 68 bytes, not 74"},
        // "EE" in place of "ED": base64 of 'E','E' begins "RU".
        DamagedSignature{"UnknownAlgorithm", Replaced(kSig, "RUQF", "RUUF"), "neither \"Ed\" nor \"ED\""}),
    [](const ::testing::TestParamInfo<DamagedSignature>& info) { return std::string(info.param.name); });

TEST(MinisignFiles, DamagedKeysAreRefused) {
  EXPECT_TRUE(std::holds_alternative<MinisignFault>(ParsePublicKey("")));
  EXPECT_TRUE(std::holds_alternative<MinisignFault>(ParsePublicKey("untrusted comment: only a comment\n")));
  // One character gone: a length that is no base64.
  EXPECT_TRUE(std::holds_alternative<MinisignFault>(ParsePublicKey("RWQFrXOCrestDAXPdZgegVwTlfbRXgkD8lbrQ4o5LRe1OqHz63R5Eci")));
  // A signature line where the key belongs.
  const std::string sig = kPrehashedSignature;
  // Keeps the comment and the signature line, which has the shape of a key file. Length tells them
  // apart: two algorithm bytes and eight of id are followed by 64 signature bytes (74) or 32 key
  // bytes (42).
  const auto wrong = ParsePublicKey(sig.substr(0, sig.find("trusted comment: release")));
  ASSERT_TRUE(std::holds_alternative<MinisignFault>(wrong));
  EXPECT_NE(std::get<MinisignFault>(wrong).reason.find("holds 74 bytes, not 42"), std::string::npos);
}

TEST(Base64Bytes, DecodesWholeTextOnly) {
  // Four characters carry three bytes, and one "=" reduces that to two.
  EXPECT_EQ(DecodeBase64("RWQ="), (std::vector<unsigned char>{'E', 'd'}));
  EXPECT_EQ(DecodeBase64("RWRk"), (std::vector<unsigned char>{'E', 'd', 'd'}));
  EXPECT_FALSE(DecodeBase64("RWQ"));    // padding missing
  EXPECT_FALSE(DecodeBase64("RW Q="));  // a space inside
  // Empty text gives no result rather than an empty list of bytes, so a caller cannot take a blank
  // line for decoded data.
  EXPECT_FALSE(DecodeBase64(""));
}

}  // namespace
}  // namespace tvu
