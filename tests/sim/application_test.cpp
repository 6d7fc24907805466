// The unit's application after an upload: remote-control replies and the flash checksum.
#include "tests/sim/unit_harness.h"

namespace tvu::sim::testing {
namespace {

// Takes a simulated unit through an upload and a restart, then sends remote-control queries and
// compares the whole reply text. Tests call ReachBlocks first and ReachApplication second, and
// blocks go in between, because the checksum query sums what the upload left in flash. The
// parameterised cases hold the sum in three ways that must agree: worked out by hand, summed from
// a local image, and reported by the unit.
struct Upload {
  const char* name;
  std::vector<std::pair<std::uint32_t, Bytes>> blocks;
  const char* main_checksum;  // worked out by hand from the blocks
};

// The other 127 bytes stay at the erased value, so only the first one moves the sum: 0x11 in place
// of 0xFF takes 238 off.
Bytes FirstByte(std::uint8_t b) {
  Bytes data = Filled(0xFF);
  data[0] = b;
  return data;
}

class FlashChecksum : public ::testing::TestWithParam<Upload> {};

TEST_P(FlashChecksum, FcsReportsTheSumOfAllFlashBytesAsFourUpperCaseDigits) {
  UnitHarness h;
  h.ReachBlocks();
  // Erased flash sums to 0 in 16 bits, since 4 MiB is a multiple of 65536; only programmed bytes
  // show.
  Bytes image(4u << 20, 0xFF);
  for (const auto& [address, data] : GetParam().blocks) {
    ASSERT_EQ(h.Exchange(MakeBlock(address, data)), "SEND BLOCK\r");
    std::copy(data.begin(), data.end(), image.begin() + address);
  }
  h.ReachApplication();
  ASSERT_EQ(HexText4(ImageSum(image)), GetParam().main_checksum) << "the case itself is wrong";
  EXPECT_EQ(h.Exchange("<0000/FCS?\r"),
            std::string(">0000/FCS=Boot:7E21 Main:") + GetParam().main_checksum + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Images, FlashChecksum,
    ::testing::Values(
        Upload{"Erased", {}, "0000"},
        // 128 bytes from FF to 00 take 128 x 255 = 0x7F80 off a sum of 0 (mod 65536).
        Upload{"OneZeroRecord", {{0x80, Filled(0x00)}}, "8080"},
        // 256 zero bytes and one byte 0x11: 65280 + 238 taken off leaves 0x12.
        Upload{"LeadingZeros",
               {{0x000, Filled(0x00)}, {0x080, Filled(0x00)}, {0x100, FirstByte(0x11)}},
               "0012"},
        Upload{"HexLetters", {{0x3FFF80, FirstByte(0xFF - 0x45)}}, "FFBB"}),
    [](const ::testing::TestParamInfo<Upload>& info) { return info.param.name; });

// A unit an earlier upload left running: the good blocks of the block file written, a damaged one
// and the file's trailer left out, the application answering at once.
TEST(Application, AUnitFlashedEarlierRunsItsApplicationWithTheGoodBlocks) {
  UnitHarness h;
  Bytes file = MakeBlock(0x80, Filled(0x00));
  Bytes damaged = MakeBlock(0x100, Filled(0x00));
  damaged[10] ^= 0x01;
  file.insert(file.end(), damaged.begin(), damaged.end());
  const Bytes third = MakeBlock(0x3FFF80, FirstByte(0xFF - 0x45));
  file.insert(file.end(), third.begin(), third.end());
  file.push_back(0x12);  // a trailer shorter than a block
  EXPECT_EQ(h.unit.RunFlashedWith(file), 2);
  EXPECT_EQ(h.unit.phase(), Phase::Application);
  h.baud = 9600;
  // 0x7F80 and 0x45 taken off an erased flash's sum of 0.
  EXPECT_EQ(h.Exchange("<0000/FCS?\r"), ">0000/FCS=Boot:7E21 Main:803B\r\n");
}

TEST(Application, SwrReportsTheSoftwareVersionWithCrLf) {
  UnitOptions o;
  o.software_version = "2.34";
  UnitHarness h(o);
  h.ReachBlocks();
  h.ReachApplication();
  EXPECT_EQ(h.Exchange("<0000/SWR?\r"), ">0000/SWR=2.34\r\n");
  EXPECT_EQ(h.unit.stats().swr_queries, 1);
}

TEST(Application, DoesNotAnswerWhileItRestarts) {
  UnitHarness h;
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange("UPLOAD DONE\r"), "THANK YOU\r");
  // Set before the query, so that the silence comes from the restart and not from a wrong speed.
  h.baud = 9600;
  EXPECT_EQ(h.Exchange("<0000/SWR?\r", 500), "");
  h.Wait(1000);
  EXPECT_EQ(h.Exchange("<0000/SWR?\r"), ">0000/SWR=1.01\r\n");
}

TEST(Application, OtherLinesAndOtherAddressesGetNoAnswer) {
  UnitHarness h;
  h.ReachBlocks();
  h.ReachApplication();
  for (const char* line : {"<0000/swr?\r", "<0001/SWR?\r", "SWR?\r", "<0000/XYZ?\r", "GO\r"}) {
    EXPECT_EQ(h.Exchange(line), "") << line;
  }
  // A valid query at the end shows that the ignored lines did not leave the unit stuck.
  EXPECT_EQ(h.Exchange("<0000/FCS?\r").rfind(">0000/FCS=", 0), 0u);
}

TEST(Application, WrongFlashChecksumFaultIsOffByOne) {
  UnitOptions o;
  o.wrong_flash_checksum = true;
  UnitHarness h(o);
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange(MakeBlock(0x80, Filled(0x00))), "SEND BLOCK\r");
  h.ReachApplication();
  EXPECT_EQ(h.Exchange("<0000/FCS?\r"), ">0000/FCS=Boot:7E21 Main:8081\r\n");
  // The fault alters only the reply; the unit's own sum stays right.
  EXPECT_EQ(h.unit.FlashChecksum(), 0x8080);
}

TEST(Application, SilentApplicationNeverAnswers) {
  UnitOptions o;
  o.silent_application = true;
  UnitHarness h(o);
  h.ReachBlocks();
  h.ReachApplication();
  EXPECT_EQ(h.Exchange("<0000/SWR?\r<0000/FCS?\r", 5000), "");
}

}  // namespace
}  // namespace tvu::sim::testing
