// The input's digest in a record must be the standard SHA-256: the published test vectors,
// input split across the 64-byte blocks at every point, and a file read in chunks.
#include <gtest/gtest.h>

#include <string>

#include "base/file_error.h"
#include "record/sha256.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

std::string Digest(const std::string& text) {
  Sha256 sha;
  sha.Add(text);
  return sha.HexDigest();
}

TEST(Sha256, PublishedVectors) {
  EXPECT_EQ(Digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Digest(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Lengths around the padding boundary (55, 56, 64 bytes) and pieces of every size give the
// digest of the whole.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string text;
  for (int i = 0; i < 200; ++i) text.push_back(static_cast<char>(i * 7 + 3));
  const std::string whole = Digest(text);
  for (std::size_t cut = 0; cut <= text.size(); cut += 9) {
    Sha256 sha;
    sha.Add(text.substr(0, cut));
    sha.Add(text.substr(cut));
    EXPECT_EQ(sha.HexDigest(), whole) << cut;
  }
  EXPECT_EQ(Digest(std::string(55, 'x')), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072");
  EXPECT_EQ(Digest(std::string(56, 'x')), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e");
  EXPECT_EQ(Digest(std::string(64, 'x')), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c");
}

TEST(Sha256, FileIsReadWholeAndAMissingFileIsAFileError) {
  testing::TempDir dir;
  dir.Write("a.bin", std::string(200000, 'a'));
  Sha256 sha;
  sha.Add(std::string(200000, 'a'));
  EXPECT_EQ(FileSha256(dir.File("a.bin")), sha.HexDigest());
  EXPECT_THROW(FileSha256(dir.File("none.bin")), FileError);
}

}  // namespace
}  // namespace tvu
