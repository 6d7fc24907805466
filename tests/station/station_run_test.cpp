// The station's core without the command line, as a window would run it: two ports, each on a
// virtual unit in the process, unit after unit until the count; every unit recorded as its run
// ends, the floor's figures kept, and a port whose units keep needing resends flagged once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/convert_input.h"
#include "sim/virtual_unit.h"
#include "station/station_recorder.h"
#include "station/station_run.h"
#include "tests/support/sim_harness.h"
#include "tests/support/test_comm_driver.h"

namespace tvu::testing {
namespace {

// A port's line to a virtual unit: the test driver on the program's side; each pass of the
// port's loop moves the unit's time on by a tick and delivers what it sent.
class VirtualPortLine : public PortLine {
 public:
  explicit VirtualPortLine(sim::UnitOptions options) : unit(options) {}
  // The caller owns the driver; the line keeps only a plain pointer to it, good for as long as the
  // port holds the driver. The pointer is null until this runs, and Pass() uses it without a
  // check, so the driver must be made before the port's loop turns.
  std::unique_ptr<CommDriver> MakeDriver() override {
    auto made = std::make_unique<TestCommDriver>();
    driver = made.get();
    // What the program writes reaches the unit at once, in the same call, with the baud rate the
    // driver has at that moment. The callback holds `this`, so a line may not be moved or
    // destroyed while its driver can still write.
    driver->on_write = [this](const std::uint8_t* data, std::size_t n) {
      unit.Receive(data, n, driver->CurrentBaud());
    };
    return made;
  }
  // Both lines of a test give the same number. They don't collide, because each has a driver of
  // its own, and the test of a port that does not open counts on it when it names COM1.
  int ComNumber() const override { return 1; }
  std::string Device() const override { return "virtual"; }
  void PowerCycle() override {
    unit.PowerCycle();
    ++power_cycles;
  }
  // The only place where the unit's time moves: a port whose loop does not call this waits for
  // answers that never come. Bytes are injected before DeliverPending(), so an answer reaches the
  // program in the pass that produced it.
  void Pass() {
    const std::vector<std::uint8_t> bytes = unit.Advance(50, driver->CurrentBaud());
    // What the unit sends while the port is closed or `connected` is false is dropped, not kept
    // for later. Only this direction is cut: writes still reach the unit, but the program hears
    // nothing and goes on waiting.
    if (!bytes.empty() && driver->is_open && connected) driver->InjectRx(bytes);
    driver->DeliverPending();
  }

  sim::VirtualUnit unit;
  TestCommDriver* driver = nullptr;
  int power_cycles = 0;
  bool connected = true;  // false: no unit at the end of the cable yet
};

// What the front end would show: here only kept.
struct Floor : StationListener, StationNotes {
  // `recorder` is the first member, so the lists below it do not exist yet when it is handed
  // `*this`. It may keep the reference, but a call back from its constructor would touch unbuilt
  // vectors.
  explicit Floor(RecordFile& file) : recorder(&file, *this) {}
  void PortEvent(const PortStatus&, const std::string&, bool) override {}
  void PortError(const PortStatus& port, const std::string& text) override { errors.push_back(port.label + ": " + text); }
  void PortTrace(const PortStatus&, const std::string&) override {}
  void UnitEnded(StationPort& port, const RunOutcome& o) override {
    RecordSetup setup;
    setup.program = "station test";
    setup.port = port.setup().label;
    setup.device = port.line().Device();
    recorder.UnitEnded(port, o, setup);
  }
  // Kept in the same list as the port errors, so a test that finds `errors` empty has also shown
  // that no record failed to be written.
  void RecordNotWritten(const PortStatus& port, const std::string& why) override { errors.push_back(port.label + ": " + why); }
  void CableSuspect(const PortStatus& port) override { suspects.push_back(port.label); }
  void FiguresChanged(const std::string& line) override { figures_line = line; }

  StationRecorder recorder;
  std::vector<std::string> errors, suspects;
  std::string figures_line;
};

struct Bench {
  // 60 blocks leave room to stop a run at block 10 with most of the image still to go. The image
  // is converted once and all ports share the block file. A failed conversion is not reported
  // here; the first test checks that the file name is not empty.
  Bench() {
    firmware = WriteHexFirmware(dir.File("unit.h86"), 60, 11);
    const ConversionResult converted = ConvertInput(dir.File("unit.h86"), 38400, false, dir.path());
    block_file = converted.block_file;
  }
  // The port keeps references to `line` and `floor`, so a test declares both before the port, and
  // they are destroyed after it.
  std::unique_ptr<StationPort> Port(const std::string& label, VirtualPortLine& line, Floor& floor, int count) {
    StationPortSetup setup;
    setup.label = label;
    setup.form.program_path = "/nonexistent/tvuflash";
    // Each port works in a folder of its own.
    setup.form.data_dir_override = dir.File(label + "/");
    std::filesystem::create_directories(setup.form.data_dir_override);
    setup.form.settings_dir = dir.path();
    setup.block_file = block_file;
    setup.count = count;
    setup.process_messages = [&line] { line.Pass(); };
    return std::make_unique<StationPort>(setup, line, floor);
  }
  // One timer for every port, until each is done.
  static bool RunUntilDone(const std::vector<StationPort*>& ports) {
    for (StationPort* p : ports) p->Start();
    // The bound turns a port that hangs into a failed assertion instead of a test that never ends.
    for (int tick = 0; tick < 200'000; ++tick) {
      bool done = true;
      for (StationPort* p : ports) {
        // Ticked before the done check, and outside it: the `&&` below stops asking once one port
        // is unfinished, but every port must still get its tick in this round.
        p->Tick();
        done = done && p->Done();
      }
      if (done) return true;
    }
    return false;
  }
  // The same ports as a station's run: one set-up per port, the station's block file and count.
  StationRunSetup RunSetup(const std::vector<std::string>& labels, const std::vector<VirtualPortLine*>& lines,
                           RecordFile& file, int count) {
    StationRunSetup setup;
    setup.block_file = block_file;
    setup.count = count;
    setup.record = &file;
    setup.record_base.program = "station test";
    setup.record_base.kind = "main";
    // `labels` and `lines` are matched by position, as are `setup.ports` and `setup.lines`, so
    // each round must add one entry to both.
    for (std::size_t i = 0; i < labels.size(); ++i) {
      StationPortSetup port;
      port.label = labels[i];
      port.form.program_path = "/nonexistent/tvuflash";
      port.form.data_dir_override = dir.File(labels[i] + "/");
      std::filesystem::create_directories(port.form.data_dir_override);
      port.form.settings_dir = dir.path();
      // Copied out of the vector so that the lambda holds the pointer itself. The tests pass
      // `lines` as a temporary, which is gone by the time the run calls the lambda.
      VirtualPortLine* line = lines[i];
      port.process_messages = [line] { line->Pass(); };
      setup.ports.push_back(port);
      setup.lines.push_back(line);
    }
    return setup;
  }
  // Ticks until `until` holds (or the run ends); false when it never did.
  static bool TickUntil(StationRun& run, const std::function<bool()>& until) {
    for (int tick = 0; tick < 200'000; ++tick) {
      if (until()) return true;
      // A run may end in the very tick that makes the condition true, so it is asked once more
      // before the answer is given.
      if (!run.Tick()) return until();
    }
    return false;
  }
  // A file that is not there gives no records. A line that is not JSON throws, which fails the
  // test, so a half-written record cannot pass unnoticed.
  std::vector<nlohmann::json> Records() const {
    std::vector<nlohmann::json> records;
    std::ifstream in(dir.File("records.jsonl"));
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
  }

  TempDir dir;
  Firmware firmware;
  std::string block_file;
};

TEST(StationRun, TwoPortsDoTheirUnitsAndEveryUnitIsRecordedAsItsRunEnds) {
  Bench bench;
  ASSERT_FALSE(bench.block_file.empty());
  RecordFile file(bench.dir.File("records.jsonl"));
  Floor floor(file);
  StationFigures figures(StationFigures::Clock::now());
  floor.recorder.SetFigures(&figures);
  VirtualPortLine line1({}), line2({});
  const auto p1 = bench.Port("P1", line1, floor, 2);
  const auto p2 = bench.Port("P2", line2, floor, 2);
  ASSERT_TRUE(Bench::RunUntilDone({p1.get(), p2.get()}));

  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(floor.errors.empty()) << floor.errors.front();
  for (StationPort* p : {p1.get(), p2.get()}) {
    EXPECT_EQ(p->status().ok, 2) << p->setup().label;
    EXPECT_EQ(p->status().failed, 0) << p->setup().label;
    EXPECT_EQ(floor.recorder.results(*p), (std::vector<std::string>{"success", "success"}));
  }
  // The next unit is connected between the two, not after the last.
  EXPECT_EQ(line1.power_cycles, 1);
  EXPECT_EQ(line2.power_cycles, 1);
  EXPECT_EQ(line1.unit.Flash(), bench.firmware.image);
  EXPECT_EQ(line2.unit.Flash(), bench.firmware.image);
  EXPECT_FALSE(floor.recorder.any_failed());

  const std::vector<nlohmann::json> records = bench.Records();
  ASSERT_EQ(records.size(), 4u);
  // Counted per port, since the two ports' records may come in any order in the file.
  int per_port[2] = {0, 0};
  for (const nlohmann::json& r : records) {
    EXPECT_EQ(r.at("result"), "success");
    ++per_port[r.at("port") == "P1" ? 0 : 1];
  }
  EXPECT_EQ(per_port[0], 2);
  EXPECT_EQ(per_port[1], 2);
  EXPECT_EQ(figures.units(), 4);
  EXPECT_EQ(figures.FirstPassYield(), 100.0);
  EXPECT_TRUE(floor.suspects.empty());
}

TEST(StationRun, APortWhoseUnitsKeepNeedingResendsIsFlaggedOnceAndTheOtherIsNot) {
  Bench bench;
  RecordFile file(bench.dir.File("records.jsonl"));
  Floor floor(file);
  StationFigures figures(StationFigures::Clock::now());
  floor.recorder.SetFigures(&figures);
  // At 0.2 about one block in five is damaged, some 12 of the 60 in each unit, and the seed makes
  // it the same in every run. Four units are needed: three in a row raise the flag, and the fourth
  // shows that it is not raised again.
  sim::UnitOptions noisy;
  noisy.corrupt_fraction = 0.2;
  noisy.seed = 5;
  VirtualPortLine bad(noisy), good({});
  const auto p_bad = bench.Port("BAD", bad, floor, 4);
  const auto p_good = bench.Port("GOOD", good, floor, 4);
  ASSERT_TRUE(Bench::RunUntilDone({p_bad.get(), p_good.get()}));

  EXPECT_EQ(floor.suspects, std::vector<std::string>{"BAD"});
  EXPECT_TRUE(p_bad->status().check_cable);
  EXPECT_FALSE(p_good->status().check_cable);
  EXPECT_GT(floor.recorder.resends(*p_bad), 0);
  EXPECT_EQ(floor.recorder.resends(*p_good), 0);
  EXPECT_EQ(bench.Records().size(), 8u);
  // Only the count is compared, because the rates after it depend on how long the test took.
  EXPECT_EQ(floor.figures_line.substr(0, 8), "8 units,");
}

// What a window would show of a station's run: here each unit's end is kept.
struct RunWatcher : StationRunListener {
  struct End {
    std::string port, result, line;
  };
  void UnitEnded(StationPort& port, const RunOutcome&, const nlohmann::ordered_json& record,
                 const std::string& result_line) override {
    ends.push_back({port.setup().label, record.at("result").get<std::string>(), result_line});
  }
  void PortError(const PortStatus& port, const std::string& text) override { errors.push_back(port.label + ": " + text); }
  void FiguresChanged(const std::string& line) override { figures_line = line; }
  void PortEvent(const PortStatus& port, const std::string&, bool) override {
    // `run` stays null until the test sets it, as the view has to exist before the run that takes
    // it. Events before that, or in tests that never set it, are not kept.
    if (run != nullptr) event_ports.insert(run->PortIndex(port));
  }
  const StationRun* run = nullptr;
  std::set<std::size_t> event_ports;  // the tiles the events were for
  std::vector<End> ends;
  std::vector<std::string> errors;
  std::string figures_line;
};

TEST(StationRun, TheRunStepsEveryPortToItsCountAndTellsTheViewOfEachUnit) {
  Bench bench;
  RecordFile file(bench.dir.File("records.jsonl"));
  RunWatcher view;
  VirtualPortLine line1({}), line2({});
  StationRun run(bench.RunSetup({"P1", "P2"}, {&line1, &line2}, file, 2), view);
  view.run = &run;
  run.Start();
  ASSERT_TRUE(Bench::TickUntil(run, [&] { return run.done(); }));

  EXPECT_TRUE(view.errors.empty()) << view.errors.front();
  // Each event names its own port's status: a view finds the tile.
  EXPECT_EQ(view.event_ports, (std::set<std::size_t>{0, 1}));
  ASSERT_EQ(view.ends.size(), 4u);
  for (const RunWatcher::End& end : view.ends) {
    EXPECT_EQ(end.result, "success");
    EXPECT_EQ(end.line.rfind("Result: success", 0), 0u) << end.line;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(run.status(i).ok, 2);
    EXPECT_EQ(run.results(i), (std::vector<std::string>{"success", "success"}));
    // One expected text serves both ports, since identical units with the same image end in the
    // same line. It would no longer hold if the line named the port or a measured time.
    EXPECT_EQ(run.result_line(i), view.ends.back().line);
  }
  EXPECT_EQ(line1.unit.Flash(), bench.firmware.image);
  EXPECT_EQ(run.records_written(), 4);
  EXPECT_EQ(bench.Records().size(), 4u);
  EXPECT_EQ(run.figures().units(), 4);
  EXPECT_EQ(view.figures_line.substr(0, 8), "4 units,");
  EXPECT_FALSE(run.any_failed());
}

TEST(StationRun, StopEndsTheUnitInProgressAsStoppedAndRecordsNothingForAPortStillWaiting) {
  Bench bench;
  RecordFile file(bench.dir.File("records.jsonl"));
  RunWatcher view;
  VirtualPortLine working({}), empty({});
  empty.connected = false;
  // A count of 0 sets no end: P1 would take unit after unit, so only Stop() can finish this run.
  StationRun run(bench.RunSetup({"P1", "P2"}, {&working, &empty}, file, 0), view);
  run.Start();
  ASSERT_TRUE(Bench::TickUntil(run, [&] { return run.status(0).block >= 10; }));
  EXPECT_EQ(run.status(0).phase, PortPhase::Sending);
  EXPECT_EQ(run.status(1).phase, PortPhase::Waiting);

  // Stop() has done its work when it returns: P1's record is written and the run is done without a
  // further tick.
  run.Stop();
  EXPECT_TRUE(run.done());
  EXPECT_FALSE(run.Tick());
  const std::vector<nlohmann::json> records = bench.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("port"), "P1");
  EXPECT_EQ(records[0].at("result"), "stopped");
  EXPECT_EQ(run.results(1), std::vector<std::string>{});
  EXPECT_EQ(run.result_line(1), "");
  // Stopping is the operator's choice, not a failed unit.
  EXPECT_FALSE(run.any_failed());
}

TEST(StationRun, StopPortEndsThatPortOnlyAndTheOthersGoOn) {
  Bench bench;
  RecordFile file(bench.dir.File("records.jsonl"));
  RunWatcher view;
  VirtualPortLine line1({}), line2({});
  StationRun run(bench.RunSetup({"P1", "P2"}, {&line1, &line2}, file, 1), view);
  run.Start();
  ASSERT_TRUE(Bench::TickUntil(run, [&] { return run.status(0).block >= 10; }));
  run.StopPort(0);
  EXPECT_TRUE(run.port(0).Done());
  // P2 has had the same ticks as P1 and is also in the middle of its only unit, so this shows that
  // the stop did not reach it.
  EXPECT_FALSE(run.port(1).Done());
  ASSERT_TRUE(Bench::TickUntil(run, [&] { return run.done(); }));

  EXPECT_EQ(run.results(0), std::vector<std::string>{"stopped"});
  EXPECT_EQ(run.results(1), std::vector<std::string>{"success"});
  EXPECT_EQ(line2.unit.Flash(), bench.firmware.image);
  // The stopped unit is recorded too: one "stopped" and one "success".
  EXPECT_EQ(run.records_written(), 2);
  EXPECT_EQ(run.result_line(1).rfind("Result: success", 0), 0u) << run.result_line(1);
}

TEST(StationRun, APortThatDoesNotOpenSaysWhyInItsResultLine) {
  Bench bench;
  RecordFile file(bench.dir.File("records.jsonl"));
  RunWatcher view;
  VirtualPortLine line1({}), line2({});
  StationRun run(bench.RunSetup({"P1", "P2"}, {&line1, &line2}, file, 1), view);
  // P2's driver refuses to open its port, as a port held by another program does.
  line2.driver->open_failures["COM1"] = -2;
  run.Start();
  ASSERT_TRUE(Bench::TickUntil(run, [&] { return run.done(); }));

  EXPECT_EQ(run.results(0), std::vector<std::string>{"success"});
  EXPECT_EQ(run.status(1).failed, 1);
  EXPECT_NE(run.result_line(1).find("did not open"), std::string::npos) << run.result_line(1);
  EXPECT_TRUE(run.any_failed());
  // A port that never opened still leaves a record, beside the one for P1's success.
  EXPECT_EQ(bench.Records().size(), 2u);
}

}  // namespace
}  // namespace tvu::testing
