// Fast transfer against the virtual unit, in virtual time: the unit receives exactly the bytes it
// receives without it, the capture log reads the same but for repeated stays, no block goes out
// before the unit has asked for it, and the blocks go at the line's own rate.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "image/upload_time.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::Firmware;
using testing::RandomFaults;
using testing::SimMode;
using testing::SimulatedRun;
using testing::WriteHexFirmware;

// The log's lines from their tag on, without the times, and without a "[pn]" line that repeats
// the state of the "[pn]" line before it (a longer or shorter stay in the same state). Of "[in]"
// lines in a row only the last is kept: each shows all received text not yet taken, and the
// pieces in which a line arrives depend on the moment it comes, in either mode.
std::vector<std::string> LogWithoutStays(const std::string& log) {
  std::vector<std::string> out;
  std::string last_state;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tag = line.find('[');
    if (tag == std::string::npos) continue;
    line.erase(0, tag);
    if (line.rfind("[pn]", 0) == 0) {
      if (line == last_state) continue;
      last_state = line;
    }
    if (line.rfind("[in]", 0) == 0 && !out.empty() && out.back().rfind("[in]", 0) == 0) out.pop_back();
    out.push_back(line);
  }
  return out;
}

struct Result {
  std::vector<std::uint8_t> written;   // every byte the program sent the unit
  std::vector<std::string> log;
  bool prepared = false;
  RunEnd end = RunEnd::None;
  bool flash_right = false;
  int ticks = 0;
};

Result RunWith(const sim::UnitOptions& faults, int blocks, std::uint32_t fw_seed, std::uint16_t baud, bool fast) {
  SimulatedRun run(faults, true, SimMode{fast, /*every_ms=*/true});
  Result r;
  run.form->BtnCaptureFileClick();
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), blocks, fw_seed);
  r.prepared = run.PrepareUpload(run.dir.File("fw.h86"), baud);
  if (r.prepared) r.ticks = run.Upload(200000);
  run.form->BtnCloseClick();
  r.written = run.driver.written;
  r.log = LogWithoutStays(run.dir.Read("Capture.txt"));
  r.end = run.form->v.Outcome.end;
  r.flash_right = run.unit.Flash() == fw.image;
  return r;
}

// For the same faults the unit receives the same bytes in the same order, the run ends the same
// way, and the capture log has the same lines but for the number of repeated stays. Both runs get
// what the unit sends every millisecond (a real port's notifications come between ticks in either
// mode); only the engine's answer to a request differs: at once, or at the next tick.
TEST(FastTransfer, SameBytesSameEndSameLogForTheSameFaults) {
  std::mt19937 rng(1222);
  int compared = 0, with_resends = 0;
  for (int i = 0; i < 100; ++i) {
    const int blocks = 1 + static_cast<int>(rng() % 20);
    const sim::UnitOptions faults = RandomFaults(rng, blocks);
    const auto fw_seed = static_cast<std::uint32_t>(rng());
    const std::uint16_t baud = (rng() % 2) ? 38400 : 57600;
    const Result ticks = RunWith(faults, blocks, fw_seed, baud, false);
    const Result fast = RunWith(faults, blocks, fw_seed, baud, true);
    ASSERT_TRUE(ticks.prepared && fast.prepared) << "run " << i;
    ASSERT_NE(ticks.end, RunEnd::None) << "run " << i;
    EXPECT_EQ(fast.written, ticks.written) << "run " << i << ": the unit received other bytes";
    EXPECT_EQ(fast.end, ticks.end) << "run " << i;
    EXPECT_EQ(fast.flash_right, ticks.flash_right) << "run " << i;
    EXPECT_EQ(fast.log, ticks.log) << "run " << i << ": the capture logs differ";
    ++compared;
    if (faults.corrupt_fraction > 0 || faults.corrupt_block_n > 0 || faults.drop_reply_n > 0) ++with_resends;
  }
  EXPECT_GT(with_resends, 25);  // the faults that make the dialogue repeat itself were among them
  EXPECT_EQ(compared, 100);
}

// A unit that needs 20 ms to write each block: fast transfer still sends each block only after the
// request for it has completely arrived, as the unit's own record of arrivals shows.
class SlowFlash : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(SlowFlash, NoBlockBeforeTheUnitAsksForIt) {
  sim::UnitOptions o;
  o.block_write_ms = 20;
  SimulatedRun run(o, true, SimMode{/*fast_transfer=*/true});
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), 400, 11);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), GetParam()));
  run.Upload();
  ASSERT_TRUE(run.Succeeded()) << run.form->ui.Label15.caption << " / " << run.form->ui.Label2.caption;
  EXPECT_TRUE(run.unit.Flash() == fw.image);
  const auto& arrivals = run.unit.block_arrivals();
  ASSERT_EQ(arrivals.size(), 400u);
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    ASSERT_GE(arrivals[i].asked_ms, 0) << "block " << i + 1 << " was not asked for";
    ASSERT_GE(arrivals[i].began_ms, arrivals[i].asked_ms) << "block " << i + 1 << " began before its request";
  }
  EXPECT_EQ(run.unit.stats().blocks_unasked, 0);
  EXPECT_EQ(run.unit.stats().bytes_while_writing, 0);
  EXPECT_EQ(run.unit.stats().resends_requested, 0);
  // And it is still fast: the line's time plus the unit's, and at most the millisecond in which
  // the request is noticed.
  const double ms = (arrivals.back().began_ms - arrivals.front().began_ms) / (arrivals.size() - 1);
  EXPECT_LT(ms, LineMsPerBlock(GetParam()) + 20 + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, SlowFlash, ::testing::Values(38400, 57600));

// 4000 blocks at 57600 baud: the estimate is the transfer's own time (the line's time and the
// unit's turnaround per block, the erase, the restart and the query: 1.9 minutes), and the blocks go at the line's
// time per block (plus at most the millisecond a request waits to be noticed), where the ticks
// would allow one per 50 ms.
TEST(FastTransfer, BlocksGoAtTheLineRate) {
  SimulatedRun run({}, true, SimMode{/*fast_transfer=*/true});
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), 4000, 3);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), 57600));
  EXPECT_EQ(run.form->ui.Label8.caption, "Upload will be 4000 blocks, about 2 minutes");
  run.Upload();
  EXPECT_TRUE(run.Succeeded()) << run.form->ui.Label15.caption << " / " << run.form->ui.Label2.caption;
  EXPECT_EQ(run.form->ui.Label15.caption, "Checksums match, Upload successful");
  EXPECT_TRUE(run.unit.Flash() == fw.image);
  const auto& arrivals = run.unit.block_arrivals();
  ASSERT_EQ(arrivals.size(), 4000u);
  const double ms = (arrivals.back().began_ms - arrivals.front().began_ms) / (arrivals.size() - 1);
  EXPECT_GE(ms, LineMsPerBlock(57600) - 0.01);
  EXPECT_LT(ms, LineMsPerBlock(57600) + 1.0);
}

}  // namespace
}  // namespace tvu
