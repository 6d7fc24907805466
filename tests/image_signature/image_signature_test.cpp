// An image is taken only with a good signature by the required key: both kinds of minisign
// signature accepted, with the key as a file or as its line; every other case refused with
// its reason, and what the signature says kept for the record.
#include "image/signature/image_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "minisign_fixture.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::kImage;
using testing::kKeyId;
using testing::kLegacySignature;
using testing::kOtherPublicKey;
using testing::kPrehashedSignature;
using testing::kPublicKey;

// Runs the signature check on real files in a temporary directory that is filled anew for each
// test with an image, its prehashed signature and two public keys. Each test changes or adds one
// ingredient, calls CheckImageSignature, and compares the verdict, the refusal text or the
// signer's details. When no signature is named, the one beside the image, with ".minisig" added to
// its name, is used. The last test uses LookAtImageSignature, which takes no key and so gives no
// verdict.
class ImageSignature : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("fw.bin", kImage);
    dir.Write("fw.bin.minisig", kPrehashedSignature);
    dir.Write("key.pub", kPublicKey);
    dir.Write("other.pub", kOtherPublicKey);
  }
  std::string Image() const { return dir.File("fw.bin"); }
  testing::TempDir dir;
};

TEST_F(ImageSignature, AGoodSignatureIsAcceptedWithTheKeyAsAFileOrAsItsLine) {
  // Drops the comment line; the substr in the loop then cuts the final newline, leaving the bare
  // base64 text as an operator would paste it.
  const std::string line = std::string(kPublicKey).substr(std::string(kPublicKey).find('\n') + 1);
  for (const std::string& key : {dir.File("key.pub"), line.substr(0, line.size() - 1)}) {
    const SignatureCheck check = CheckImageSignature(Image(), key);
    EXPECT_TRUE(check.accepted) << check.refusal;
    EXPECT_EQ(check.key_id, kKeyId);
    EXPECT_EQ(check.trusted_comment, "release 1.0 test");
  }
}

TEST_F(ImageSignature, ALegacySignatureElsewhereIsAcceptedWhenNamed) {
  dir.Write("legacy.minisig", kLegacySignature);
  // The prehashed signature still lies beside the image, so the comment "legacy release" proves
  // that the named file was the one read.
  const SignatureCheck check = CheckImageSignature(Image(), dir.File("key.pub"), dir.File("legacy.minisig"));
  EXPECT_TRUE(check.accepted) << check.refusal;
  EXPECT_EQ(check.trusted_comment, "legacy release");
}

TEST_F(ImageSignature, OneByteChangedIsRefusedForBothKinds) {
  dir.Write("legacy.minisig", kLegacySignature);
  std::string changed = kImage;
  // Turns the 'f' of "TVUflash" into 'g', leaving the length as it was.
  changed[3] ^= 0x01;
  dir.Write("fw.bin", changed);
  for (const std::string& sig : {std::string(), dir.File("legacy.minisig")}) {
    const SignatureCheck check = CheckImageSignature(Image(), dir.File("key.pub"), sig);
    EXPECT_FALSE(check.accepted);
    EXPECT_NE(check.refusal.find("the image is not the one that was signed"), std::string::npos) << check.refusal;
    // Who signed it is still known: the record says it.
    EXPECT_EQ(check.key_id, kKeyId);
  }
}

TEST_F(ImageSignature, AnotherKeyIsRefusedNamingBoth) {
  const SignatureCheck check = CheckImageSignature(Image(), dir.File("other.pub"));
  EXPECT_FALSE(check.accepted);
  // The ids are compared and reported as such, so a wrong key is not mistaken for a changed image.
  EXPECT_EQ(check.refusal, "the signature " + Image() + ".minisig is by key C2DEBAD8273AD05, not by the required "
                           "key A9D3F87F33832BA2");
}

TEST_F(ImageSignature, AnAlteredTrustedCommentIsRefused) {
  std::string sig = kPrehashedSignature;
  sig.replace(sig.find("release 1.0"), 11, "release 9.9");
  dir.Write("fw.bin.minisig", sig);
  const SignatureCheck check = CheckImageSignature(Image(), dir.File("key.pub"));
  EXPECT_FALSE(check.accepted);
  EXPECT_NE(check.refusal.find("trusted comment"), std::string::npos) << check.refusal;
}

TEST_F(ImageSignature, MissingOrCutSignaturesAndUnusableKeysAreRefused) {
  struct Case {
    std::string key, signature, refusal;
  };
  // The first line takes 54 characters with its newline, so 90 leave 36 of the second. The cut
  // line still counts as a line, hence "2 of its 4 lines".
  dir.Write("cut.minisig", std::string(kPrehashedSignature).substr(0, 90));
  // This key file exists but holds no key, while missing.pub below does not exist and its path is
  // no key text either; the two get different refusals.
  dir.Write("garbage.pub", "not a key\n");
  const std::string key = dir.File("key.pub");
  for (const Case& c : {
           Case{key, dir.File("none.minisig"), "no signature " + dir.File("none.minisig") +
                                                   ": only images signed with key C2DEBAD8273AD05 are taken"},
           Case{key, dir.File("cut.minisig"), "the signature " + dir.File("cut.minisig") + " is damaged: it has 2 of its 4 lines"},
           Case{dir.File("garbage.pub"), {}, "the public key file " + dir.File("garbage.pub") + " is not a minisign public key"},
           Case{dir.File("missing.pub"), {}, "the public key " + dir.File("missing.pub") +
                                                 " is neither a file nor a minisign public key"},
       }) {
    const SignatureCheck check = CheckImageSignature(Image(), c.key, c.signature);
    EXPECT_FALSE(check.accepted);
    // Only the beginning is compared, so a refusal may go on with further detail.
    EXPECT_EQ(check.refusal.substr(0, c.refusal.size()), c.refusal);
  }
}

TEST_F(ImageSignature, ALookWithoutAKeyTellsWhatTheSignatureSays) {
  // The key id and comment are only what the signature file claims: without a key nothing is
  // verified, so they must not be used to accept an image.
  const SignatureLook look = LookAtImageSignature(Image());
  EXPECT_TRUE(look.present);
  EXPECT_EQ(look.key_id, kKeyId);
  EXPECT_EQ(look.trusted_comment, "release 1.0 test");
  // No key.pub.minisig was written, and that is reported as not present instead of as an error.
  EXPECT_FALSE(LookAtImageSignature(dir.File("key.pub")).present);
}

}  // namespace
}  // namespace tvu
