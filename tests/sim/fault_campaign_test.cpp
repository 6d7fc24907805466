// A seeded campaign of uploads with random faults: every run must end either with the unit's
// flash equal to the image and the window reporting success, or with a failure shown. Never
// success with a wrong flash.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "sim/unit_block.h"

#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::Firmware;
using testing::RandomFaults;
using testing::SimMode;
using testing::SimulatedRun;
using testing::WriteHexFirmware;

// Without and with fast transfer: the same faults, the same property.
class FaultCampaign : public ::testing::TestWithParam<bool> {};

TEST_P(FaultCampaign, NeverSuccessWithAWrongFlash) {
  std::mt19937 rng(20261221);
  int successes = 0, failures = 0;
  for (int i = 0; i < 1000; ++i) {
    const int blocks = static_cast<int>(rng() % 24);
    const sim::UnitOptions faults = RandomFaults(rng, blocks);
    SimulatedRun run(faults, true, SimMode{GetParam()});
    const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), blocks, static_cast<std::uint32_t>(rng()));
    const bool prepared = run.PrepareUpload(run.dir.File("fw.h86"), (rng() % 2) ? 38400 : 57600);
    if (blocks == 0) {  // nothing to write: refused before anything is sent
      ASSERT_FALSE(prepared) << "run " << i;
      continue;
    }
    ASSERT_TRUE(prepared) << "run " << i;
    run.Upload(200000);
    ASSERT_EQ(run.form->v.RunState, State::Idle) << "run " << i << " did not end";
    // Erase errors are reported and the erase goes on: the run always reaches the blocks.
    if (faults.erase_errors > 0) {
      ASSERT_EQ(run.form->v.Outcome.erase_errors, faults.erase_errors) << "run " << i;
      ASSERT_GT(run.unit.stats().blocks_received, 0) << "run " << i << ": no block after "
                                                     << faults.erase_errors << " erase errors";
    }
    if (run.Succeeded()) {
      ++successes;
      ASSERT_TRUE(run.unit.Flash() == fw.image) << "run " << i << ": success reported with a wrong flash";
    } else {
      ++failures;
      ASSERT_TRUE(run.FailureShown()) << "run " << i << " ended without success and without a failure: "
                                      << run.form->ui.Label15.caption << " / " << run.form->ui.Label2.caption;
    }
  }
  // Both outcomes occur, or the campaign proves nothing.
  EXPECT_GT(successes, 100);
  EXPECT_GT(failures, 10);
}

// The checksum query is the program's only check of the flash: with it, a wrong flash shows as
// "Checksums different" even when every block was answered.
TEST_P(FaultCampaign, LargeUploadsWithFaultsAreVerifiedByTheUnitsChecksum) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 6; ++i) {
    sim::UnitOptions faults = RandomFaults(rng, 2000);
    faults.pacing = false;
    SimulatedRun run(faults, true, SimMode{GetParam()});
    const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), 2000 + i, static_cast<std::uint32_t>(rng()));
    ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
    run.Upload(2000000);
    ASSERT_EQ(run.form->v.RunState, State::Idle);
    if (run.Succeeded()) {
      EXPECT_TRUE(run.unit.Flash() == fw.image) << "run " << i;
    } else {
      EXPECT_TRUE(run.FailureShown()) << "run " << i;
    }
  }
}

// Lines that drop in the middle of a block (at a cut that splices into a passing sum, where one
// exists) and come back after a short or a long gap, on the same unit or on another: a fresh one,
// or one a stopped run left erased and asking for blocks. Short and large uploads, with and
// without the wait for the line.
TEST_P(FaultCampaign, LineDropsAndSwappedUnitsNeverEndInAFalseSuccess) {
  std::mt19937 rng(20270104);
  int successes = 0, failures = 0, swapped = 0;
  for (int i = 0; i < 60; ++i) {
    const bool large = rng() % 2 == 0;
    const int blocks = large ? 2000 + static_cast<int>(rng() % 150) : 1 + static_cast<int>(rng() % 400);
    sim::UnitOptions o;
    o.pacing = false;
    o.erase_ms = 50;
    o.restart_ms = 100;
    o.frame_gap_ms = 50 + static_cast<double>(rng() % 1900);
    SimMode mode{GetParam()};
    // The command line's limits: a unit that never answers is given up.
    mode.limits.reconnect_within_seconds = rng() % 4 == 0 ? 0 : 30;
    mode.limits.give_up_after_seconds = 60;
    mode.limits.max_resends = 25;
    SimulatedRun run(o, true, mode);
    sim::VirtualUnit other(o);
    const int kind = static_cast<int>(rng() % 4);  // 0, 1: the same unit; 2: a fresh one; 3: an erased one
    if (kind == 3) {
      other.Receive("U", 38400);
      other.Advance(200, 38400);
      other.Receive("GO\r", 38400);
      other.Advance(1000, 38400);
    }
    const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), blocks, static_cast<std::uint32_t>(rng()));
    const int at = 1 + static_cast<int>(rng() % static_cast<unsigned>(blocks));
    const std::size_t fixed_cut = rng() % sim::kBlockSize;
    const bool splice = rng() % 2 == 0;
    testing::LineDrop drop;
    drop.cut = [at, fixed_cut, splice](int n, const std::uint8_t* block) -> std::optional<std::size_t> {
      if (n < at) return std::nullopt;
      if (!splice) return fixed_cut;
      // The first cut whose splice with the resent block passes the sum; none: the next block.
      for (std::size_t k = sim::kBlockAddressChars + 1; k + 1 < sim::kBlockSize; ++k) {
        std::uint8_t sum = 0;
        for (std::size_t j = 0; j + 1 < sim::kBlockSize; ++j) sum = static_cast<std::uint8_t>(sum + (j < k ? block[j] : block[j - k]));
        if (sum == block[sim::kBlockSize - 1 - k]) return k;
      }
      return std::nullopt;
    };
    drop.gap_ms = rng() % 3 == 0 ? 2500 : 5 + static_cast<double>(rng() % 200);
    if (kind >= 2) drop.back_on = &other;
    run.DropLine(drop);
    ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), 38400)) << "run " << i;
    const int ticks = run.Upload(2000000);
    ASSERT_EQ(run.form->v.RunState, State::Idle)
        << "run " << i << " did not end: " << ticks << " ticks, state " << StateNumber(run.form->v.RunState) << ", "
        << blocks << " blocks, kind " << kind << ", " << run.form->v.Outcome.message << " awaiting line "
        << run.form->v.AwaitingLine << " quiet " << run.form->v.AwaitingQuiet
        << " open " << run.driver.is_open << " dropped " << run.line_dropped() << " cut " << run.bytes_before_drop()
        << " reconnect " << mode.limits.reconnect_within_seconds << " block " << run.form->v.BlockNumber;
    if (run.line_dropped() && kind >= 2) ++swapped;
    if (run.Succeeded()) {
      ++successes;
      ASSERT_TRUE(run.unit.Flash() == fw.image) << "run " << i << ": success reported with a wrong flash";
      ASSERT_FALSE(run.line_dropped() && kind >= 2) << "run " << i << ": success on another unit";
    } else {
      ++failures;
      ASSERT_TRUE(run.FailureShown()) << "run " << i << ": " << run.form->v.Outcome.message;
    }
  }
  EXPECT_GT(successes, 5);
  EXPECT_GT(failures, 5);
  EXPECT_GT(swapped, 5);
}

INSTANTIATE_TEST_SUITE_P(Modes, FaultCampaign, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fast" : "Ticks"; });

}  // namespace
}  // namespace tvu
