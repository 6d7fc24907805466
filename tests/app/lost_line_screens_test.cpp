// What the upload panel shows when the line goes away in the block transfer: while the run waits
// for it, the wait is the panel's largest text with what to do below it, and the block line comes
// back as it was when the line does; once the run ends on it, the end is the largest text, with
// the next step and Repeat Upload.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_fixture.h"
#include "tests/support/upload_block.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// A label's size in points: a size set at run time, else its design height (96 pixels an inch).
double Points(const TLabel& l) { return l.font.size_pt > 0 ? l.font.size_pt : l.font.height_px * 0.75; }

// The visible label of the main and upload panels with the largest text; ties go to none.
const TLabel* LargestText(Form1Controls& ui) {
  const TLabel* largest = nullptr;
  bool tie = false;
  for (const TLabel* l : ui.Labels()) {
    if (!l->visible || l->caption.empty() || (l->parent != "MainBox" && l->parent != "RunBox")) continue;
    if (largest == nullptr || Points(*l) > Points(*largest)) {
      largest = l;
      tie = false;
    } else if (Points(*l) == Points(*largest)) {
      tie = true;
    }
  }
  return tie ? nullptr : largest;
}

class LostLineScreens : public ::testing::Test {
 protected:
  void SetUp() override { f.c.limits.reconnect_within_seconds = 30; }
  // An upload long enough to be waited for, `blocks_sent` of its blocks gone, the device gone.
  void UploadThenLose(int blocks_sent) {
    dir.Write("up.tvu", testing::UploadBlockFile(2100, [](int n) { return static_cast<std::uint8_t>(n); }, "1234"));
    f.OpenPort(38400);
    f.ui.RunBox.visible = f.ui.MainBox.visible = true;
    f.v.MainUpload = true;
    f.v.BlockFile.Assign(dir.File("up.tvu"));
    f.v.BlockFile.Reset();
    f.v.BlockTotal = 2100;
    f.v.RunState = State::SendU;
    f.presenter.Prompt(Flow::Main, OperatorPrompt::PowerUpNow);
    f.Tick();
    f.Receive("READY\r");
    f.Ticks(2);
    f.Receive("ERASING...\r");
    f.Ticks(2);
    f.Receive("ERASE COMPLETE\r");
    f.Ticks(3);
    f.presenter.PromptShown(Flow::Main, true);
    for (int i = 0; i < blocks_sent; ++i) {
      f.Receive("SEND BLOCK\r");
      f.Tick();
    }
    ASSERT_EQ(f.ui.Label2.caption, "Sending block " + std::to_string(blocks_sent) + " of 2100...");
    plain_place = f.ui.Label2.place;
    f.driver.LoseLine();
    f.driver.open_failures["COM1"] = IE_HARDWARE;
  }
  TempDir dir;
  RunFixture f;
  Place plain_place;
};

TEST_F(LostLineScreens, TheWaitIsTheLargestTextAndTheBlockLineComesBackWithTheLine) {
  UploadThenLose(300);
  f.Ticks(50);  // 2.5 s
  ASSERT_TRUE(f.v.AwaitingLine);
  EXPECT_EQ(f.ui.Label2.caption, "Line to the unit lost at block 300 of 2100: waiting for it to come back (2 of 30 s)");
  EXPECT_EQ(f.ui.Label2.font.color, kRed);
  EXPECT_EQ(LargestText(f.ui), &f.ui.Label2) << (LargestText(f.ui) ? LargestText(f.ui)->caption : "a tie");
  EXPECT_EQ(f.ui.Label10.caption, "Check the cable and leave the unit on: the upload goes on where it stopped");
  EXPECT_TRUE(f.ui.Label10.visible);

  f.driver.open_failures.clear();
  f.Ticks(3);
  ASSERT_FALSE(f.v.AwaitingLine);
  EXPECT_EQ(f.ui.Label2.caption, "Sending block 300 of 2100...");
  EXPECT_EQ(f.ui.Label2.font.color, kBlue);
  EXPECT_FALSE(f.ui.Label2.font.bold);
  EXPECT_EQ(f.ui.Label2.place.top, plain_place.top);
  EXPECT_EQ(f.ui.Label2.place.height, plain_place.height);
  EXPECT_EQ(f.ui.Label10.caption, "DO NOT INTERRUPT UPLOAD");
  EXPECT_EQ(LargestText(f.ui), &f.ui.Label10);  // as during any transfer
}

TEST_F(LostLineScreens, TheEndIsTheLargestTextWithTheNextStepAndRepeatUpload) {
  UploadThenLose(300);
  f.Ticks(30 * 20 + 2);  // the wait runs out
  ASSERT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  const std::string end = "Port lost on Com 1 at block 300 of 2100: the unit has no working firmware";
  EXPECT_EQ(f.ui.Label2.caption, end);
  EXPECT_EQ(f.ui.Label2.font.color, kRed);
  EXPECT_EQ(LargestText(f.ui), &f.ui.Label2) << (LargestText(f.ui) ? LargestText(f.ui)->caption : "a tie");
  EXPECT_EQ(f.ui.Label10.caption, "Check the cable, switch the unit off and on again, then click <Repeat Upload>");
  EXPECT_TRUE(f.ui.Label10.visible);
  EXPECT_TRUE(f.ui.BtnRepeatUpload.visible);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_FALSE(f.ui.Gauge.visible);

  // Back to the start: the progress line has its own place and looks again.
  f.presenter.PanelShown(Panel::Opening);
  EXPECT_EQ(f.ui.Label2.place.top, plain_place.top);
  EXPECT_FALSE(f.ui.Label2.font.bold);
}

// A line lost before the unit was erased ends at once (no wait): the same end screen.
TEST_F(LostLineScreens, ALineLostBeforeTheBlocksEndsWithTheSameScreen) {
  dir.Write("up.tvu", testing::UploadBlockFile(2100, [](int n) { return static_cast<std::uint8_t>(n); }, "1234"));
  f.OpenPort(38400);
  f.ui.RunBox.visible = f.ui.MainBox.visible = true;
  f.v.MainUpload = true;
  f.v.BlockFile.Assign(dir.File("up.tvu"));
  f.v.BlockFile.Reset();
  f.v.BlockTotal = 2100;
  f.v.RunState = State::SendU;
  f.Tick();
  f.driver.LoseLine();
  f.Ticks(2);
  ASSERT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_EQ(f.ui.Label2.caption, "Port lost on Com 1 before the upload began: the unit's firmware is unchanged");
  EXPECT_EQ(LargestText(f.ui), &f.ui.Label2);
  EXPECT_TRUE(f.ui.BtnRepeatUpload.visible);
}

}  // namespace
}  // namespace tvu
