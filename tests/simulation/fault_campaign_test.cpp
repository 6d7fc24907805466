// A seeded campaign of uploads with random faults: every run must end either with the unit's
// flash equal to the image and the window reporting success, or with a failure shown. Never
// success with a wrong flash.
#include <gtest/gtest.h>

#include <random>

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

INSTANTIATE_TEST_SUITE_P(Modes, FaultCampaign, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fast" : "Ticks"; });

}  // namespace
}  // namespace tvu
