// The main window's start-up and the handlers that only set panels, texts and run variables.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>

#include "app/tform1.h"
#include "tests/support/test_comm_driver.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// Runs a real TForm1 over a test comm driver and a manual clock, with its dialogs, help and
// message pump replaced by lambdas that record or answer at once. A test calls Start first, which
// builds and activates the form, then calls the click handlers directly. The engine moves only
// when a test calls Timer1Timer, so the state a click sets can be checked before the first tick.
// The chooser lambda reads choice and cancel when it opens, so a test sets them before
// BtnChooseFileClick.
class Form1 : public ::testing::Test {
 protected:
  // Only fills the setup; the form itself is built in Start, so a test could still change the
  // setup or put files in the data directory before that.
  Form1() {
    setup.driver = &driver;
    setup.clock = &clock;
    setup.program_path = "/nonexistent/bin/tvuflash";
    setup.data_dir_override = data.path();
    setup.settings_dir = settings.path();
  }
  // The hooks are set between construction and FormActivate, so an error raised during activation
  // would already land in errors.
  void Start() {
    form = std::make_unique<TForm1>(setup);
    form->ShowError = [this](const std::string& m) { errors.push_back(m); };
    form->ProcessMessages = [this] { driver.DeliverPending(); };
    // Stands in for a modal dialog: a button is pressed inside the call, so the form gets control
    // back with the chooser already answered.
    form->ShowForm2Modal = [this] {
      form->Form2->Show();
      form->Form2->FileNameBox.SetText(choice);
      if (cancel) form->Form2->BtnCancelClick(); else form->Form2->BtnOKClick();
    };
    form->ShowHelp = [this](int topic) { help.push_back(topic); };
    form->FormActivate();
  }
  // Returns quietly when the limit is reached, so a run that never gets to Idle has to be caught
  // by the caller's next expectation. It makes no tick when the form is idle already.
  void TicksUntilIdle(int limit = 100) {
    for (int i = 0; i < limit && form->v.RunState != State::Idle; ++i) form->Timer1Timer();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void OpenMainPanel() {
    form->Btn2UploadClick();
    TicksUntilIdle();
    ASSERT_TRUE(form->ui.BtnChooseFile.visible);
  }

  TempDir data, settings, files;
  TestCommDriver driver;
  ManualClock clock;
  Form1Setup setup;
  // Declared after the driver and the clock so that it is destroyed before them: setup gave it raw
  // pointers to both.
  std::unique_ptr<TForm1> form;
  std::vector<std::string> errors;
  std::vector<int> help;
  std::string choice;
  bool cancel = false;
};

TEST_F(Form1, ActivationSetsTheStartValues) {
  Start();
  const Form1Controls& ui = form->ui;
  EXPECT_EQ(ui.Caption,
            "FIRMWARE UPLOAD UTILITY FOR TARVINE FLASH-UPLOAD DEVICES - 740T, 740R, RiX-740 Modems & Switches");
  EXPECT_TRUE(ui.BtnCable.visible);
  EXPECT_TRUE(ui.Maximized);
  for (const TLabel* l : {&ui.Label2, &ui.Label4, &ui.Label8, &ui.Label14, &ui.Label15}) {
    EXPECT_TRUE(l->caption.empty()) << l->name;
  }
  for (const TLabel* l : {&ui.Label2, &ui.Label3, &ui.Label11, &ui.Label12, &ui.Label13, &ui.Label14}) {
    EXPECT_EQ(l->font.color, kBlue) << l->name;
  }
  EXPECT_EQ(ui.Label7.font.color, kRed);
  EXPECT_EQ(ui.Label22.font.color, kRed);
  EXPECT_EQ(ui.Label6.font.size_pt, 13);
  EXPECT_EQ(ui.Label7.font.size_pt, 12);
  EXPECT_EQ(ui.Label13.font.size_pt, 11);
  EXPECT_EQ(ui.Label22.font.size_pt, 11);
  EXPECT_EQ(form->v.DataDir, data.path());
  EXPECT_EQ(form->v.HelpTopic, 1);
  EXPECT_TRUE(ui.OpeningBox.visible);
  EXPECT_FALSE(ui.MainBox.visible);
  EXPECT_FALSE(ui.RunBox.visible);
  EXPECT_TRUE(form->v.MainUpload);
  EXPECT_FALSE(form->capture->On());
  EXPECT_EQ(ui.CommPortBox.text, "1");
  EXPECT_EQ(ui.BaudRateBox.text, "38400");
  EXPECT_EQ(form->v.ReplyTimeoutTicks, 8);
  EXPECT_EQ(form->v.RunState, State::Idle);
  EXPECT_TRUE(form->TimerEnabled());
  EXPECT_EQ(ui.MemoCable.lines.size(), 11u);
  EXPECT_FALSE(ui.MemoBoot.lines.empty());
  // A second activation (focus back from a dialog) changes nothing.
  form->FormActivate();
  // The first and last places of the text are equal only if it stands in the caption once. The
  // exact caption was checked above, so a second activation that added the model list again would
  // fail here.
  EXPECT_EQ(form->ui.Caption.find(" - 740T"), form->ui.Caption.rfind(" - 740T"));
}

TEST_F(Form1, SoftwareUploadOpensThePortAndRemembersIt) {
  Start();
  form->ui.CommPortBox.SelectText("2");
  form->ui.BaudRateBox.SelectText("57600");
  form->Btn2UploadClick();
  // No tick has been made yet, so this is what the click itself shows; the port is opened by the
  // ticks that follow.
  EXPECT_EQ(form->ui.Label12.caption, "Opening Com Port...");
  EXPECT_TRUE(form->ui.MainBox.visible);
  EXPECT_EQ(form->ui.MainBox.caption, "Main Software Upload");
  EXPECT_FALSE(form->ui.OpeningBox.visible);
  EXPECT_EQ(form->v.HelpTopic, 3);
  EXPECT_EQ(form->v.UploadBaud, 57600);
  EXPECT_EQ(form->v.RunState, State::OpenPort);
  TicksUntilIdle();
  EXPECT_EQ(form->ui.Label12.caption, "Port is open on Com 2 at 57600 baud");
  // The start values were 1 and 38400, so the new choice differs and is written as port, comma,
  // rate and CRLF.
  EXPECT_EQ(data.Read("commsUP.txt"), "2,57600\r\n");
}

TEST_F(Form1, BaudTextThatIsNotANumberStaysOnTheOpeningPanel) {
  Start();
  // Sets the text directly, as typing would, because "fast" is not an item of the list.
  form->ui.BaudRateBox.text = "fast";
  // Guarded returns false for the failed handler and passes its message to ShowError. The rate
  // must be read before the panels change, or the operator would be left on the main panel without
  // a run.
  EXPECT_FALSE(form->Guarded([this] { form->Btn2UploadClick(); }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'fast'"), std::string::npos);
  EXPECT_TRUE(form->ui.OpeningBox.visible);
  EXPECT_FALSE(form->ui.MainBox.visible);
  EXPECT_EQ(form->v.RunState, State::Idle);
}

TEST_F(Form1, CableDetailTogglesItsCaption) {
  Start();
  form->BtnCableClick();
  EXPECT_TRUE(form->ui.MemoCable.visible);
  EXPECT_EQ(form->ui.BtnCable.caption, "Hide Detail");
  form->BtnCableClick();
  EXPECT_FALSE(form->ui.MemoCable.visible);
  EXPECT_EQ(form->ui.BtnCable.caption, "Cable Detail");
}

TEST_F(Form1, HelpShowsTheTopicOfTheSituation) {
  Start();
  form->BtnHelpClick();
  form->Btn2UploadClick();
  form->BtnHelpClick();
  form->BtnBackToStartClick();
  form->BtnBootClick();
  form->BtnHelpClick();
  // Topic 1 comes from the opening panel, 3 after Btn2UploadClick and 9 after BtnBootClick.
  EXPECT_EQ(help, (std::vector<int>{1, 3, 9}));
}

TEST_F(Form1, FactoryButtonStartsTheHistory) {
  Start();
  form->ui.CommPortBox.SelectText("4");
  form->BtnBootClick();
  EXPECT_FALSE(form->v.MainUpload);
  // The rate box still shows 38400 here: a factory run takes its port from the box but not its
  // rate.
  EXPECT_EQ(form->v.UploadBaud, 19200);
  EXPECT_EQ(form->ui.FUpHist.lines, std::vector<std::string>{"Opening Com Port 4..."});
  EXPECT_TRUE(form->ui.FactoryBox.visible);
  EXPECT_FALSE(form->ui.OpeningBox.visible);
  EXPECT_EQ(form->v.RunState, State::OpenPort);
}

TEST_F(Form1, BackToStartLeavesThePortOpenAndANewUploadOpensItAgain) {
  Start();
  OpenMainPanel();
  // One leftover is text already taken in, the other is bytes still queued in the driver. Both
  // must go, or the next run could take them for the unit's replies.
  form->v.RxText = "junk";
  driver.InjectRx("stale");
  form->BtnBackToStartClick();
  EXPECT_TRUE(form->Serial1->Open());
  EXPECT_TRUE(driver.rx_queue.empty());
  EXPECT_TRUE(form->v.RxText.empty());
  EXPECT_TRUE(form->ui.OpeningBox.visible);
  EXPECT_FALSE(form->ui.MainBox.visible);
  EXPECT_FALSE(form->ui.BtnChooseFile.visible);
  EXPECT_EQ(form->v.HelpTopic, 1);
  // Counted from here because the first OpenMainPanel has already opened the port; one more call
  // shows that the new upload does not just reuse the open one.
  const int opens = driver.CountCalls("OpenComm");
  OpenMainPanel();
  EXPECT_EQ(driver.CountCalls("OpenComm"), opens + 1);
}

TEST_F(Form1, BackToStartWithoutAPortTouchesNoPort) {
  Start();
  form->BtnBackToStartClick();
  EXPECT_EQ(driver.CountCalls("FlushComm"), 0);
}

TEST_F(Form1, ChoosingCancelledOrMissingOrOddFilesLeavesChooseFile) {
  Start();
  OpenMainPanel();
  cancel = true;
  form->BtnChooseFileClick();
  EXPECT_TRUE(form->ui.BtnChooseFile.visible);
  EXPECT_EQ(form->v.RunState, State::Idle);

  cancel = false;
  choice = files.File("missing.h86");
  form->BtnChooseFileClick();  // a typed missing name closes the chooser as a cancel
  EXPECT_TRUE(form->ui.BtnChooseFile.visible);
  EXPECT_EQ(form->v.RunState, State::Idle);

  files.Write("notes.txt", "hello");
  choice = files.File("notes.txt");
  form->BtnChooseFileClick();
  // The click only sets the state; the message, with the extension in capitals, comes from the
  // ticks.
  EXPECT_EQ(form->v.RunState, State::UnknownExtension);
  TicksUntilIdle();
  EXPECT_EQ(form->ui.Label12.caption, "Unexpected file extension (TXT), choose another file");
  EXPECT_TRUE(form->ui.BtnChooseFile.visible);
}

TEST_F(Form1, CloseEndsCaptureFirst) {
  Start();
  bool closed = false;
  form->CloseWindow = [&] {
    closed = true;
    // Checked inside the hook because the order matters: after the click, capture would be off
    // whichever of the two came first.
    EXPECT_FALSE(form->capture->On());
  };
  form->BtnCaptureFileClick();
  EXPECT_TRUE(form->capture->On());
  EXPECT_EQ(form->ui.BtnCaptureFile.caption, "&Disable Capture File");
  EXPECT_EQ(form->ui.Label11.caption, "Enabled");
  form->BtnCloseClick();
  EXPECT_TRUE(closed);
  // The marker is seven characters and CRLF two, hence nine; what follows it in the log is left
  // open.
  EXPECT_EQ(data.Read("Capture.txt").substr(0, 9), "[start]\r\n");
}

TEST_F(Form1, CaptureButtonTogglesBackToDisabled) {
  Start();
  form->BtnCaptureFileClick();
  form->BtnCaptureFileClick();
  EXPECT_FALSE(form->capture->On());
  EXPECT_EQ(form->ui.BtnCaptureFile.caption, "&Enable Capture File");
  EXPECT_EQ(form->ui.Label11.caption, "Disabled");
}

TEST_F(Form1, CaptureThatCannotBeWrittenIsSwitchedOffAndSaysSo) {
  Start();
  // The log's writes go to a full device.
  form->capture->open_file = [](const std::string&) { return std::fopen("/dev/full", "ab"); };
  // Opening /dev/full succeeds and only writes to it fail, so capture counts as on until buffered
  // text is really written out.
  form->BtnCaptureFileClick();
  ASSERT_TRUE(form->capture->On());
  // Enough lines to fill the file layer's buffer, so that the full disk shows.
  for (int i = 0; i < 20000 && form->capture->On(); ++i) form->capture->CaptureWrite(std::to_string(i), "[pn]");
  EXPECT_FALSE(form->capture->On());
  // The loop stops as soon as capture is off, so this shows that the failure is reported once and
  // not for each line.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(form->ui.BtnCaptureFile.caption, "&Enable Capture File");
  EXPECT_EQ(form->ui.Label11.caption, "Disabled");
}

// What the front ends follow is what the engine and the handlers offered, not the buttons' own
// flags: Start Upload stands in the design's run panel from the start, but is offered only once
// a block file is ready and the run panel shows it.
TEST_F(Form1, OffersAreWhatWasOfferedNotTheButtons) {
  Start();
  ASSERT_TRUE(form->ui.BtnStartRun.visible);
  EXPECT_FALSE(form->Offered().start_upload);
  OpenMainPanel();
  EXPECT_TRUE(form->Offered().choose_file);
  EXPECT_FALSE(form->Offered().start_upload);
  // The port is open but no file has been chosen, so there is nothing to start yet.
  EXPECT_FALSE(form->ReadyToStart());
  form->BtnBackToStartClick();
  // Going back also withdraws the choose_file offer, which leaves the default value with nothing
  // offered.
  EXPECT_EQ(form->Offered(), Offers{});
}

// A front end that gives up on a run (its line gone for good, the program ending) ends it
// through the form: no state runs any more, and the outcome says why unless told to keep it.
TEST_F(Form1, AbandonedRunStopsAndSaysWhy) {
  Start();
  form->Btn2UploadClick();
  form->Timer1Timer();  // the run has begun: the port is being opened
  ASSERT_NE(form->v.RunState, State::Idle);
  // Kept before the call because AbandonRun sets RunState to Idle, while the outcome must name the
  // state the run was in.
  const State at = form->v.RunState;
  form->AbandonRun(RunEnd::PortLost);
  EXPECT_TRUE(form->Idle());
  EXPECT_EQ(form->v.Outcome.end, RunEnd::PortLost);
  EXPECT_EQ(form->v.Outcome.state, at);
  // Further ticks must not bring the abandoned run back to life.
  for (int i = 0; i < 5; ++i) form->Timer1Timer();
  EXPECT_TRUE(form->Idle());
  // None is the value that keeps the earlier reason, so PortLost is still there afterwards.
  form->AbandonRun(RunEnd::None);
  EXPECT_EQ(form->v.Outcome.end, RunEnd::PortLost);
}

}  // namespace
}  // namespace tvu
