// Whole factory runs against the virtual unit with its jumpers fitted, in virtual time: the
// chip's bootstrap loader, the two loaders, the boot block lines, then the boot block just
// loaded takes the flash code at 38400 baud. And the faults the chip and the loaders can show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/byte_file.h"
#include "firmware/unit_images.h"
#include "tests/support/hex_expect.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::HexBytes;
using testing::HexData;
using testing::SimulatedRun;

// A unit that runs only the loaders the program carries.
sim::UnitOptions FactoryUnit() {
  sim::UnitOptions o;
  o.jumpers_fitted = true;
  o.loader1 = HexBytes(firmware::Loader1Hex());
  for (const std::string& piece : firmware::Loader2Pieces()) {
    const auto bytes = HexBytes(piece);
    o.loader2.insert(o.loader2.end(), bytes.begin(), bytes.end());
  }
  return o;
}

bool HistHas(const SimulatedRun& run, const std::string& line) {
  for (const auto& l : run.form->ui.FUpHist.lines) {
    if (l == line) return true;
  }
  return false;
}

// The rates the port was set to, one entry per change.
std::vector<std::uint32_t> RatesSet(const TestCommDriver& d) {
  std::vector<std::uint32_t> rates;
  for (const auto& call : d.calls) {
    if (call.op != "SetCommState" || call.args.size() < 2) continue;
    const auto baud = static_cast<std::uint32_t>(call.args[1]);
    if (rates.empty() || rates.back() != baud) rates.push_back(baud);
  }
  return rates;
}

int ZeroBytesWritten(const TestCommDriver& d) {
  int n = 0;
  for (const std::uint8_t b : d.written) n += b == 0 ? 1 : 0;
  return n;
}

TEST(FactoryRun, BringsUpABlankUnitAndLoadsTheFlashCode) {
  SimulatedRun run(FactoryUnit());
  ASSERT_TRUE(run.PrepareFactory()) << run.form->ui.FUpHist.lines.back();
  EXPECT_EQ(run.form->ui.FUpHist.lines.back(), "Port is open on Com 1 at 19200 baud");
  run.driver.ClearCalls();
  const int ticks = run.Factory();
  const Form1Controls& ui = run.form->ui;
  ASSERT_EQ(run.form->v.RunState, State::Idle);
  ASSERT_TRUE(run.errors.empty()) << run.errors.front();

  const long seconds = static_cast<long>(std::floor(ticks * 0.05 + 1e-9));
  EXPECT_EQ(ui.FUpHist.lines.back(), "Factory Upload completed in " + std::to_string(seconds) + " seconds")
      << "after " << ticks << " ticks";
  EXPECT_TRUE(HistHas(run, "Bootstrap Upload complete"));
  EXPECT_TRUE(HistHas(run, "FlashCode Upload complete"));
  EXPECT_EQ(ui.Label16.caption, "Click on <Go Back to Start> to upload main Application Software");
  EXPECT_EQ(ui.Label1.caption, "Turn off power to the Unit and remove the Bootstrap jumpers JP1 and JP2");
  EXPECT_TRUE(ui.BtnBackToStart.visible);
  EXPECT_FALSE(ui.BtnRepeatUpload.visible);

  // The boot block the chip received is MemoBoot's data, byte for byte.
  EXPECT_TRUE(run.unit.BootBlockImage() == HexData(ui.MemoBoot.lines)) << "the boot block differs";
  EXPECT_EQ(run.unit.stats().boot_lines_accepted, static_cast<int>(ui.MemoBoot.lines.size()) - 1);

  // The flash holds the flash code image in its first 64 KiB and is erased everywhere else.
  std::vector<std::uint8_t> expected(run.unit.Flash().size(), 0xFF);
  for (const auto& [a, b] : HexData(ui.MemoFlshCode.lines)) {
    ASSERT_LT(a, 65536u);
    expected[a] = b;
  }
  EXPECT_TRUE(run.unit.Flash() == expected) << "the unit's flash differs from the flash code image";
  EXPECT_EQ(run.unit.stats().blocks_accepted, run.form->v.BlockTotal);

  // 19200 baud for the bootstrap, then 38400 for the boot block.
  EXPECT_EQ(RatesSet(run.driver), (std::vector<std::uint32_t>{38400}));
  EXPECT_EQ(run.form->Serial1->Baudrate(), 38400);
  EXPECT_FALSE(FileExists(run.dir.File("Reserved.BIN")));
  EXPECT_FALSE(FileExists(run.dir.File("Reserved.TVU")));
  EXPECT_FALSE(FileExists(run.dir.File("Reserved.bin")));
  EXPECT_FALSE(FileExists(run.dir.File("Reserved.tvu")));
}

TEST(FactoryRun, OpensThePortAt19200Baud) {
  SimulatedRun run(FactoryUnit());
  ASSERT_TRUE(run.PrepareFactory());
  EXPECT_EQ(run.driver.CurrentBaud(), 19200u);
  EXPECT_EQ(RatesSet(run.driver).back(), 19200u);
}

struct FaultCase {
  const char* name;
  void (*set)(sim::UnitOptions&);
  bool success;
  const char* message;   // the last line of FUpHist when the run failed
};
void PrintTo(const FaultCase& t, std::ostream* os) { *os << t.name; }


class FactoryFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FactoryFaults, EndAsTheHistorySays) {
  const FaultCase& t = GetParam();
  sim::UnitOptions o = FactoryUnit();
  t.set(o);
  SimulatedRun run(o);
  ASSERT_TRUE(run.PrepareFactory());
  run.Factory();
  const auto& h = run.form->ui.FUpHist.lines;
  EXPECT_EQ(run.form->v.RunState, State::Idle);
  const bool completed = h.back().rfind("Factory Upload completed in ", 0) == 0;
  EXPECT_EQ(completed, t.success) << h.back();
  if (!t.success) {
    EXPECT_EQ(h.back().substr(0, std::string(t.message).size()), t.message);
    // Nothing is under way any more: no warning says so.
    EXPECT_NE(run.form->ui.Label16.caption, "DO NOT INTERRUPT UPLOAD");
    // A failed bootstrap offers no way on: the operator closes the program.
    EXPECT_FALSE(run.form->ui.BtnGoOn.visible);
    EXPECT_FALSE(run.form->ui.BtnBackToStart.visible);
    EXPECT_FALSE(run.form->ui.BtnRepeatUpload.visible);
  } else {
    std::vector<std::uint8_t> expected(run.unit.Flash().size(), 0xFF);
    for (const auto& [a, b] : HexData(run.form->ui.MemoFlshCode.lines)) expected[a] = b;
    EXPECT_TRUE(run.unit.Flash() == expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FactoryFaults,
    ::testing::Values(
        FaultCase{"IdentB5", [](sim::UnitOptions& o) { o.ident_byte = 0xB5; }, true, ""},
        FaultCase{"IdentD5", [](sim::UnitOptions& o) { o.ident_byte = 0xD5; }, true, ""},
        FaultCase{"WrongIdent", [](sim::UnitOptions& o) { o.wrong_ident = true; }, false, "Got C161 response: "},
        FaultCase{"Loader1AnswersWrongly", [](sim::UnitOptions& o) { o.wrong_loader_answer = 1; }, false,
                  "Problem - bad checksum response to Loader1"},
        FaultCase{"Loader2AnswersWrongly", [](sim::UnitOptions& o) { o.wrong_loader_answer = 2; }, false,
                  "Problem - bad checksum response to Loader 2"},
        FaultCase{"Loader1IsNotTheChipsCode", [](sim::UnitOptions& o) { o.loader1.assign(32, 0x00); }, false,
                  "Timed out waiting for response to Loader 1"},
        FaultCase{"LineWrongFourTimes",
                  [](sim::UnitOptions& o) {
                    o.bad_line_answer_line = 5;
                    o.bad_line_answer_times = 4;
                  },
                  true, ""},
        FaultCase{"LineWrongFiveTimes",
                  [](sim::UnitOptions& o) {
                    o.bad_line_answer_line = 5;
                    o.bad_line_answer_times = 5;
                  },
                  false, "Problem - got bad checksum 5 times, bad cable?"},
        FaultCase{"LineNeverAnswered", [](sim::UnitOptions& o) { o.never_answer_line = 40; }, false,
                  "Timed out waiting for response to Bootstrap line"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FactoryRun, ASilentChipGetsTenZeroBytes) {
  sim::UnitOptions o = FactoryUnit();
  o.silent_chip = true;
  SimulatedRun run(o);
  ASSERT_TRUE(run.PrepareFactory());
  EXPECT_EQ(run.Factory(), 47);
  EXPECT_EQ(ZeroBytesWritten(run.driver), 10);
  EXPECT_EQ(run.driver.written.size(), 10u);
  EXPECT_EQ(run.form->ui.FUpHist.lines.back(), "Timed out waiting for response to initial character");
  EXPECT_FALSE(run.form->ui.Label16.visible);
}

// Ticks until RunState is `state`, 0 or the limit.
void TickUntil(SimulatedRun& run, State state, int limit = 100'000) {
  for (int n = 0; n < limit && run.form->v.RunState != state && (n == 0 || run.form->v.RunState != State::Idle); ++n) {
    run.form->Timer1Timer();
  }
}

TEST(FactoryRun, ATimeOutInTheBlockDialogueOffersGoBackToStartOnly) {
  SimulatedRun run(FactoryUnit());
  ASSERT_TRUE(run.PrepareFactory());
  run.form->Guarded([&run] { run.form->BtnGoOnClick(); });
  TickUntil(run, State::SendUploadDone);
  ASSERT_EQ(run.form->v.RunState, State::SendUploadDone);
  run.driver.on_write = nullptr;  // the cable comes off: "UPLOAD DONE" never arrives
  run.TicksUntilIdle(5000);
  EXPECT_EQ(run.form->ui.FUpHist.lines.back(), "Timed out waiting for Thank You");
  EXPECT_EQ(run.form->ui.Label16.caption, "");  // the run has ended: no warning any more
  EXPECT_TRUE(run.form->ui.BtnBackToStart.visible);
  EXPECT_FALSE(run.form->ui.BtnRepeatUpload.visible);
}

TEST(FactoryRun, OverMidnightTheTimeIsUnavailable) {
  SimulatedRun run(FactoryUnit());
  ASSERT_TRUE(run.PrepareFactory());
  run.clock.Set(1.0 - 3.0 / 86400.0);  // three seconds to midnight
  run.form->Guarded([&run] { run.form->BtnGoOnClick(); });
  while (run.form->v.RunState != State::Idle) {
    run.form->Timer1Timer();
    if (run.clock.TimeOfDay() >= 1.0) run.clock.Set(run.clock.TimeOfDay() - 1.0);
  }
  EXPECT_EQ(run.form->ui.FUpHist.lines.back(), "Factory Upload completed in unavailable seconds");
}

}  // namespace
}  // namespace tvu
