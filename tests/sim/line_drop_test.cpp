// A line that drops while a block is on it, or comes back on another unit: a run that lost its
// line ends in success only when the unit it ends on proves it holds the whole file.
//   a cut block   the unit holds the first bytes of a block when the line goes and is back at
//                 once; the cut is chosen so that those bytes and the start of the resent block
//                 make a block whose sum passes. Sent at once, the resend would be taken as the
//                 rest and a wrong block written.
//   another unit  the line comes back on a unit that an earlier, stopped run left erased and
//                 waiting for blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "sim/unit_block.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::Firmware;
using testing::LineDrop;
using testing::SimMode;
using testing::SimulatedRun;
using testing::WriteHexFirmware;

constexpr std::uint32_t kBaud = 38400;

// The number of bytes of `block` that, followed by the start of the same block sent again, make
// a different block whose sum passes; 0 when no cut does.
std::size_t SplicingCut(const std::uint8_t* block) {
  for (std::size_t k = sim::kBlockAddressChars + 1; k < sim::kBlockSize - 1; ++k) {
    std::array<std::uint8_t, sim::kBlockSize> spliced{};
    std::copy(block, block + k, spliced.begin());
    std::copy(block, block + (sim::kBlockSize - k), spliced.begin() + static_cast<std::ptrdiff_t>(k));
    if (sim::BlockSum(spliced.data()) == spliced[sim::kBlockSize - 1] &&
        !std::equal(spliced.begin(), spliced.end(), block)) {
      return k;
    }
  }
  return 0;
}

// A boot block that keeps a part block for 1.5 s: longer than the line is gone.
sim::UnitOptions PatientUnit() {
  sim::UnitOptions o;
  o.frame_gap_ms = 1500;
  o.erase_ms = 100;
  o.restart_ms = 200;
  return o;
}

// Brings `u` to where a stopped run leaves a unit: erased and asking for the first block.
void EraseAndAwaitBlocks(sim::VirtualUnit& u) {
  u.Receive("U", kBaud);
  std::vector<std::uint8_t> said = u.Advance(200, kBaud);
  u.Receive("GO\r", kBaud);
  for (int i = 0; i < 20; ++i) {
    const auto more = u.Advance(100, kBaud);
    said.insert(said.end(), more.begin(), more.end());
  }
  ASSERT_NE(std::string(said.begin(), said.end()).find("SEND BLOCK"), std::string::npos);
}

SimMode Waiting() {
  SimMode m;
  m.limits.reconnect_within_seconds = 30;
  m.limits.give_up_after_seconds = 300;
  return m;
}

struct CutCase {
  const char* name;
  int blocks;
  RunEnd end;
};

class CutBlock : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutBlock, NoSplicedBlockIsWritten) {
  const CutCase& p = GetParam();
  SimulatedRun run(PatientUnit(), true, Waiting());
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), p.blocks, 11);
  LineDrop drop;
  drop.cut = [](int n, const std::uint8_t* block) -> std::optional<std::size_t> {
    if (n < 100) return std::nullopt;
    const std::size_t k = SplicingCut(block);
    if (k == 0) return std::nullopt;
    return k;
  };
  run.DropLine(drop);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), kBaud));
  run.Upload();
  ASSERT_TRUE(run.line_dropped()) << "no block of this firmware could be spliced";
  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_EQ(out.end, p.end) << out.message;
  if (out.succeeded()) {
    EXPECT_TRUE(run.unit.Flash() == fw.image) << "a success with a wrong block in the flash";
    EXPECT_EQ(out.reconnects, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CutBlock,
                         ::testing::Values(
                             // Nothing at the end could tell a spliced block: a lost line ends it.
                             CutCase{"ShortUpload", 300, RunEnd::PortLost},
                             // Resumed after a quiet line, and the unit's checksum proves it.
                             CutCase{"LargeUpload", 2100, RunEnd::ChecksumsMatch}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line gone for longer than the run waits: the run ends as a lost line. Once it is back,
// Repeat Upload opens the port again instead of sending into the dead opening, and the unit gets
// the whole image.
TEST(LineDrop, RepeatUploadAfterALostLineOpensThePortAgain) {
  SimulatedRun run(PatientUnit(), true, Waiting());
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), 300, 12);
  LineDrop drop;
  drop.cut = [](int n, const std::uint8_t*) -> std::optional<std::size_t> {
    return n == 100 ? std::optional<std::size_t>(10) : std::nullopt;
  };
  drop.gap_ms = 40'000;  // past the 30 s the run waits for it
  run.DropLine(drop);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), kBaud));
  run.Upload();
  ASSERT_TRUE(run.line_dropped());
  ASSERT_EQ(run.form->v.Outcome.end, RunEnd::PortLost) << run.form->v.Outcome.message;
  run.LetTimePass(60'000);  // the line is back
  const std::size_t opens_before = run.driver.calls.size();
  run.form->Guarded([&run] { run.form->BtnRepeatUploadClick(); });
  bool reopened = false;
  for (std::size_t i = opens_before; i < run.driver.calls.size(); ++i) reopened |= run.driver.calls[i].op == "OpenComm";
  EXPECT_TRUE(reopened) << "the repeat used the lost opening";
  ASSERT_TRUE(run.form->ui.BtnStartRun.visible) << run.form->ui.Label12.caption;
  run.unit.PowerCycle();  // the operator powers the unit again, as the panel asks
  run.Upload();
  EXPECT_EQ(run.form->v.Outcome.end, RunEnd::Completed) << run.form->v.Outcome.message;  // too short to query
  EXPECT_TRUE(run.unit.Flash() == fw.image);
}

struct SwapCase {
  const char* name;
  int blocks;
  RunEnd end;
};

class AnotherUnit : public ::testing::TestWithParam<SwapCase> {};

TEST_P(AnotherUnit, IsNoSuccess) {
  const SwapCase& p = GetParam();
  SimulatedRun run(PatientUnit(), true, Waiting());
  sim::VirtualUnit other(PatientUnit());
  EraseAndAwaitBlocks(other);
  WriteHexFirmware(run.dir.File("fw.h86"), p.blocks, 12);
  LineDrop drop;
  drop.cut = [](int n, const std::uint8_t*) -> std::optional<std::size_t> {
    if (n != 150) return std::nullopt;
    return 0;  // between two blocks
  };
  drop.gap_ms = 2000;
  drop.back_on = &other;
  run.DropLine(drop);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), kBaud));
  run.Upload();
  ASSERT_TRUE(run.line_dropped());
  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_FALSE(out.succeeded()) << out.message;
  EXPECT_EQ(out.end, p.end) << out.message;
}

INSTANTIATE_TEST_SUITE_P(Table, AnotherUnit,
                         ::testing::Values(SwapCase{"ShortUpload", 300, RunEnd::PortLost},
                                           SwapCase{"LargeUpload", 2100, RunEnd::ChecksumsDifferent}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu
