// The window's captions are one rendering of a run. Reworded at every step, they must change
// nothing that follows a run: the outcome, the command line's exit status, the record and the
// phases the station shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/run_exit_status.h"
#include "engine/phases.h"
#include "record/run_record.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::SimulatedRun;
using testing::WriteHexFirmware;

// Rewrites every status caption and the history whenever the run changes state (after the
// state has set them), and notes the phases entered.
class Rewording : public RunEvents {
 public:
  Rewording(TForm1& form, bool reword) : form_(form), reword_(reword) {}
  void StateEntered(State /*from*/, State to) override {
    phases.push_back(PhaseOf(to));
    if (!reword_) return;
    Form1Controls& ui = form_.ui;
    for (TLabel* l : {&ui.Label12, &ui.Label8, &ui.Label15, &ui.Label2, &ui.Label4, &ui.Label10, &ui.Label19,
                      &ui.Label1, &ui.Label16}) {
      l->caption = "reworded " + l->caption;
    }
    for (std::string& line : ui.FUpHist.lines) line = "reworded";
  }
  std::vector<Phase> phases;

 private:
  TForm1& form_;
  bool reword_;
};

struct Followed {
  RunOutcome outcome;
  int exit_status = -1;
  std::string record;
  std::vector<Phase> phases;
};

Followed FollowRun(void (*faults)(sim::UnitOptions&), bool reword) {
  sim::UnitOptions options;
  options.pacing = false;
  faults(options);
  SimulatedRun run(options);
  WriteHexFirmware(run.dir.File("fw.h86"), 2010, 7);
  EXPECT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  Rewording follow(*run.form, reword);
  run.form->ctx->events = &follow;
  run.Upload();
  Followed f;
  f.outcome = run.form->v.Outcome;
  f.exit_status = ExitStatusFor(f.outcome);
  RecordSetup setup;
  setup.program = "tvuflash";
  setup.kind = "main";
  const auto at = std::chrono::system_clock::time_point{};
  nlohmann::ordered_json record = RunRecord(setup, f.outcome, RecordTimes{at, at});
  record.erase("record_id");  // every record has an id of its own
  f.record = record.dump();
  f.phases = follow.phases;
  return f;
}

struct FaultCase {
  const char* name;
  void (*faults)(sim::UnitOptions&);
};

TEST(RewordedCaptions, ChangeNoExitStatusRecordOrPhase) {
  const FaultCase cases[] = {
      {"success", [](sim::UnitOptions&) {}},
      {"wrong checksum", [](sim::UnitOptions& o) { o.wrong_flash_checksum = true; }},
      {"upload failed", [](sim::UnitOptions& o) { o.fail_upload_at_block = 30; }},
      {"resends", [](sim::UnitOptions& o) { o.corrupt_block_n = 12; }},
      {"silent application", [](sim::UnitOptions& o) { o.silent_application = true; }},
  };
  for (const FaultCase& c : cases) {
    const Followed plain = FollowRun(c.faults, false);
    const Followed reworded = FollowRun(c.faults, true);
    ASSERT_TRUE(plain.outcome.ended()) << c.name;
    EXPECT_EQ(reworded.outcome.end, plain.outcome.end) << c.name;
    EXPECT_EQ(reworded.exit_status, plain.exit_status) << c.name;
    EXPECT_EQ(reworded.record, plain.record) << c.name;
    EXPECT_EQ(reworded.phases, plain.phases) << c.name;
  }
}

}  // namespace
}  // namespace tvu
