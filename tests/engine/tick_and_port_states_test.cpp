// The tick and the port states: open, wait for the port, report; the time-out and file reports;
// an unknown state; a failing step ends the run once instead of failing on every tick.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/states.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Steps one tick at a time, since each port state hands over to the next only on a later tick.
// Opening, noticing that the port is open and reporting it therefore take three ticks, and the
// labels are checked only after the third.
TEST(PortStates, OpenPortIsReportedOnFirstTickOfState6) {
  RunFixture f;
  f.c.chosen_port = "1";
  f.v.UploadBaud = 38400;
  f.v.RunState = State::OpenPort;
  f.Tick();  // 5: opens
  EXPECT_EQ(f.v.RunState, State::AwaitPortOpen);
  EXPECT_TRUE(f.serial.Open());
  EXPECT_EQ(f.driver.open_name, "COM1");
  EXPECT_EQ(f.driver.last_dcb.BaudRate, 38400);
  f.Tick();  // 6: sees it open
  EXPECT_EQ(f.v.RunState, State::PortReport);
  f.Tick();  // 10: reports
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label12.caption, "Port is open on Com 1 at 38400 baud");
  EXPECT_TRUE(f.ui.BtnChooseFile.visible);
  EXPECT_FALSE(f.ui.Label10.visible);
  // The port choice is saved once, on success; the failing cases below expect no save at all.
  EXPECT_EQ(f.save_port_calls, 1);
}

struct FailCase {
  const char* name;
  bool main_upload;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FailCase's namespace.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class PortFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(PortFails, ReportedOnTheTwentiethTickOfState6) {
  RunFixture f;
  f.v.MainUpload = GetParam().main_upload;
  f.driver.open_failures["COM3"] = IE_HARDWARE;
  f.c.chosen_port = "3";
  f.v.UploadBaud = GetParam().main_upload ? 57600 : 19200;
  f.v.RunState = State::OpenPort;
  f.Tick();
  // The tick above ran state 5, so this loop covers ticks 1 to 19 of state 6 and proves that the
  // wait isn't given up early. The assert stops at the first wrong tick and names it.
  for (int tick = 1; tick < 20; ++tick) {
    f.Tick();
    ASSERT_EQ(f.v.RunState, State::AwaitPortOpen) << "tick " << tick;
  }
  f.Tick();  // the 20th tick of state 6
  // The flows part here: the main upload reports on its label through PortReport, while the
  // factory run has a state of its own that writes to the history.
  if (GetParam().main_upload) {
    EXPECT_EQ(f.v.RunState, State::PortReport);
    f.Tick();
    EXPECT_EQ(f.ui.Label12.caption, "Port did not open on Com 3 at 57600 baud");
    EXPECT_FALSE(f.ui.BtnChooseFile.visible);
  } else {
    EXPECT_EQ(f.v.RunState, State::FactoryPortFailed);
    f.Tick();
    // Must be an assert, because back() on an empty container is undefined.
    ASSERT_FALSE(f.ui.FUpHist.lines.empty());
    EXPECT_EQ(f.ui.FUpHist.lines.back(), "Com Port failed to open");
  }
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.save_port_calls, 0);
  EXPECT_TRUE(f.boxes.empty());  // errors reported as events, without a handler: no box
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortNotOpened);
  // The outcome keeps the state that ended the run; RunState is already Idle by now.
  EXPECT_EQ(f.v.Outcome.state, GetParam().main_upload ? State::PortReport : State::FactoryPortFailed);
  // The way back to the port choice is offered, not only Close.
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_FALSE(f.ui.BtnRepeatUpload.visible);
}

// The lambda turns each case name into the test's suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Flows, PortFails,
                         ::testing::Values(FailCase{"MainUpload", true}, FailCase{"Factory", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortStates, RefusedRateEndsTheRunOnTheMainPanel) {
  RunFixture f;
  f.c.chosen_port = "1";
  f.v.UploadBaud = 2000;
  f.v.RunState = State::OpenPort;
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.boxes, std::vector<std::string>{"Baudrate is not valid"});
  EXPECT_EQ(f.ui.Label12.caption, "Baudrate is not valid");
  EXPECT_FALSE(f.serial.Open());
  f.Ticks(3);  // nothing fails again
  EXPECT_EQ(f.boxes.size(), 1u);
}

TEST(PortStates, PortBoxThatIsNotANumberEndsTheRunOnce) {
  RunFixture f;
  f.c.chosen_port = "x";
  f.v.UploadBaud = 38400;
  f.v.RunState = State::OpenPort;
  f.Tick();
  f.Ticks(5);
  // Six ticks have run, yet one error is expected: the failing step must leave OpenPort, or each
  // tick would fail again.
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("'x'"), std::string::npos);
  EXPECT_EQ(f.ui.Label12.caption, f.errors[0]);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::Error);
  EXPECT_EQ(f.v.Outcome.state, State::OpenPort);
  EXPECT_EQ(f.v.Outcome.message, f.errors[0]);
}

TEST(PortStates, FactoryFailureOfAStepGoesToTheHistory) {
  RunFixture f;
  f.v.MainUpload = false;
  f.c.chosen_port = "";
  f.v.UploadBaud = 19200;
  f.v.RunState = State::OpenPort;
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.ui.FUpHist.lines.back(), f.errors[0]);
}

TEST(States, TimeOutReportShowsWhatWasAwaited) {
  for (bool main : {true, false}) {
    // Built inside the loop so that the second flow doesn't inherit captions or history from the
    // first.
    RunFixture f;
    f.v.MainUpload = main;
    f.v.WaitingFor = Wait::ThankYou;
    f.ui.Label10.caption = "DO NOT INTERRUPT UPLOAD";
    f.v.RunState = State::TimedOut;
    f.Tick();
    EXPECT_EQ(f.v.RunState, State::Idle);
    EXPECT_EQ(f.ui.Label2.caption, "Timed out waiting for Thank You");
    EXPECT_EQ(f.ui.FUpHist.lines.back(), "Timed out waiting for Thank You");
    EXPECT_TRUE(f.ui.Label10.caption.empty());
    EXPECT_TRUE(f.ui.BtnBackToStart.visible);
    EXPECT_EQ(f.ui.BtnRepeatUpload.visible, main);  // a factory time-out offers no repeat
    EXPECT_EQ(f.v.Outcome.end, RunEnd::TimedOut);
    EXPECT_EQ(f.v.Outcome.waiting_for, "waiting for Thank You");
    EXPECT_EQ(f.v.Outcome.message, "Timed out waiting for Thank You");
  }
}

TEST(States, FileReportsAndUnknownState) {
  RunFixture f;
  f.v.RunState = State::NoSuchFile;
  f.Tick();
  EXPECT_EQ(f.ui.Label12.caption, "File does not exist, choose another file");
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::Refused);
  f.v.FileExt = "TXT";
  f.v.RunState = State::UnknownExtension;
  f.Tick();
  EXPECT_EQ(f.ui.Label12.caption, "Unexpected file extension (TXT), choose another file");
  // The braces make a State from a bare number that has no enumerator.
  f.v.RunState = State{68};  // not a state: does nothing and stays
  f.Ticks(3);
  EXPECT_EQ(f.v.RunState, State{68});
}

TEST(Tick, CaptureGetsOnePnLinePerStay) {
  TempDir dir;
  RunFixture f;
  f.capture.ToggleCapture(dir.path());
  f.Ticks(5);  // idle
  f.v.RunState = State{68};
  f.Ticks(3);
  f.capture.CloseCapture();
  // One time text serves both expected lines, so the clock must show the same time at both state
  // changes. Eight ticks give two lines, one for state 0 and one for 68.
  const std::string t = f.clock.TimeText();
  EXPECT_EQ(dir.Read("Capture.txt"), "[start]\r\n" + t + "[pn]0\r\n" + t + "[pn]68\r\n");
}

TEST(Tick, NestedTickWhileABoxIsOpenDoesNothing) {
  RunFixture f;
  int nested = 0;
  f.engine.ProcessMessages = [&] {
    // Only the first call re-enters the timer, which also prevents endless recursion. If the inner
    // tick did run, it would process messages too and raise the count to 2.
    if (nested++ == 0) f.engine.Timer1Timer();  // a timer event inside the first tick
  };
  f.v.RunState = State::NoSuchFile;
  f.Tick();
  EXPECT_EQ(nested, 1);  // the inner tick returned at once
  EXPECT_EQ(f.v.RunState, State::Idle);
}

}  // namespace
}  // namespace tvu
