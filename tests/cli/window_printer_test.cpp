// What the command line prints: the progress line comes from the run's block events (plain lines
// in a script, a bar on a terminal), an unanswered wait shows on a terminal, and the window's own
// block counter is not printed again as a history line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/window_printer.h"

namespace tvu::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(WindowPrinter, PlainProgressFromBlockEvents) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  for (int n = 1; n <= 1200; ++n) p.BlockProgress(n, 1200);
  p.Finish();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 4u) << out.str();
  EXPECT_EQ(lines[0], "  block 1 of 1200 (-- blocks/s, --:-- left)");
  EXPECT_EQ(lines[1].rfind("  block 501 of 1200 (", 0), 0u);
  EXPECT_EQ(lines[2].rfind("  block 1001 of 1200 (", 0), 0u);
  EXPECT_EQ(lines[3].rfind("  block 1200 of 1200 (", 0), 0u);
  // The last line gives the measured rate of the whole transfer and the time per block.
  EXPECT_NE(lines[3].find(" ms/block)"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[3].find("left"), std::string::npos) << lines[3];
}

// The rate and the time left come from the blocks of the last seconds: after a long wait for
// one block the measure is the line's rate again within seconds, not an average of the wait.
TEST(WindowPrinter, RateIsMeasuredOverTheLastSeconds) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  p.rate_clock = [&t] { return t; };
  int n = 1;
  for (; n <= 100; ++n, t += std::chrono::milliseconds(50)) p.BlockProgress(n, 1100);  // 20 blocks/s
  t += std::chrono::seconds(50);  // no answer to block 100: sent again after 50 s
  for (; n <= 501; ++n, t += std::chrono::milliseconds(100)) p.BlockProgress(n, 1100);  // 10 blocks/s
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines[1], "  block 501 of 1100 (10.0 blocks/s, 100.0 ms/block, 0:59 left)");
}

TEST(WindowPrinter, TerminalBarAndWaitAreClearedByTheNextLine) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/true);
  p.BlockProgress(3, 10);
  EXPECT_NE(out.str().find("\r\033[K[#########"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("3/10 blocks"), std::string::npos);
  p.Waiting(Wait::BlockRequest, 4, 50);
  EXPECT_NE(out.str().find("\r\033[K  no answer to block 3 for 4 s, sending it again in 46 s"), std::string::npos)
      << out.str();
  p.HistoryAdd("Upload failed");
  p.Flush();
  const std::string text = out.str();
  EXPECT_EQ(text.substr(text.size() - std::string("\r\033[K  Upload failed\n").size()), "\r\033[K  Upload failed\n");
}

// In a script a wait is told when it begins and every ten seconds, and every resend as it
// happens with the count so far.
TEST(WindowPrinter, WaitsAndResendsArePrintedInAScript) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  for (int s = 1; s <= 12; ++s) p.Waiting(Wait::EraseEnd, s, 50);
  p.BlockProgress(119, 200);
  for (int s = 1; s <= 49; ++s) p.Waiting(Wait::BlockRequest, s, 50);
  p.BlockResent(119, 200, ResendReason::NoAnswer);
  p.BlockResent(119, 200, ResendReason::Requested);
  p.Finish();
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{
                                  "  waiting for Erase Complete/Timeout (1 s of 50 s)",
                                  "  waiting for Erase Complete/Timeout (10 s of 50 s)",
                                  "  block 119 of 200 (-- blocks/s, --:-- left)",
                                  "  no answer to block 119 for 1 s, sending it again in 49 s",
                                  "  no answer to block 119 for 10 s, sending it again in 40 s",
                                  "  no answer to block 119 for 20 s, sending it again in 30 s",
                                  "  no answer to block 119 for 30 s, sending it again in 20 s",
                                  "  no answer to block 119 for 40 s, sending it again in 10 s",
                                  "  block 119 sent again (no answer); 1 resend so far",
                                  "  block 119 sent again (the unit asked for it again); 2 resends so far",
                              }));
}

// The application is asked up to three times, each with its own wait: a script reads the wait
// once; a wait after another line is told again.
TEST(WindowPrinter, AWaitAskedAgainAtOnceIsPrintedOnce) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  for (int attempt = 0; attempt < 3; ++attempt) {
    for (int s = 1; s <= 5; ++s) p.Waiting(Wait::Version, s, 5);
  }
  p.HistoryAdd("Unit software version: 1.01");
  p.Flush();
  for (int s = 1; s <= 5; ++s) p.Waiting(Wait::Version, s, 5);
  p.Finish();
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"  waiting for SWR= (1 s of 5 s)", "  Unit software version: 1.01",
                                                        "  waiting for SWR= (1 s of 5 s)"}));
}

// The command line says one estimate of an upload: the time this program's transfer takes (the
// window's "about 2.5 minutes" is the form's formula); a conversion alone says the count, as its
// own line of times follows, and a check that uploads nothing says nothing of an upload.
TEST(WindowPrinter, UploadSizeSaysOneEstimateOrNone) {
  struct Case {
    UploadSizeShown shown;
    unsigned baud;
    bool fast;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {UploadSizeShown::CountAndTime, 38400, false, {"Upload will be 2112 blocks, expected time 1:51"}},
      {UploadSizeShown::CountAndTime, 57600, true, {"Upload will be 2112 blocks, expected time 1:02"}},
      {UploadSizeShown::Count, 38400, false, {"Upload will be 2112 blocks"}},
      {UploadSizeShown::Nothing, 38400, false, {}},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    WindowPrinter p(out, /*terminal=*/false);
    p.SetUploadSizeShown(c.shown);
    p.PanelShown(Panel::Main);
    p.UploadSize(2112, c.baud, c.fast);
    p.Flush();
    EXPECT_EQ(Lines(out.str()), c.lines) << static_cast<int>(c.shown) << " " << c.baud << " " << c.fast;
  }
}

// The command's own words stand in for what the window asks of its operator; what the command
// does itself is not printed.
TEST(WindowPrinter, OwnWordsReplaceTheWindowsPrompts) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  p.PanelShown(Panel::Main);
  p.RunPanel(true);
  p.Prompt(Flow::Main, OperatorPrompt::PowerOffThenStart);
  p.Flush();
  p.Prompt(Flow::Main, OperatorPrompt::PowerUpNow);
  p.Flush();
  p.PromptShown(Flow::Main, true);
  p.Flush();
  p.Prompt(Flow::Main, OperatorPrompt::ProgramComplete);
  p.Flush();
  p.SetFactoryWaitsForEnter(true);
  p.PanelShown(Panel::Factory);
  p.Prompt(Flow::Factory, OperatorPrompt::FitJumpers);
  p.Flush();
  EXPECT_EQ(Lines(out.str()),
            (std::vector<std::string>{"POWER UP THE UNIT, NOW", "DO NOT INTERRUPT UPLOAD",
                                      "With power off, put a jumper on the Bootstrap Enable header (JP1) and a "
                                      "jumper on the Bootblock Unprotect header (JP2)",
                                      "Turn the unit's power on, then press Enter"}));
}

// A status line is printed when it changes and its panel is shown, and not when it only repeats
// the history line just printed or an error already reported.
TEST(WindowPrinter, StatusLinesPrintOnceWhereShown) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  p.Status(StatusLine::Port, "Opening Com Port...");
  p.Flush();  // the main panel is not shown yet
  p.PanelShown(Panel::Main);
  p.Flush();
  p.Flush();
  p.RunPanel(true);
  p.HistoryAdd("Erase complete");
  p.Status(StatusLine::Progress, "Erase complete...");
  p.ErrorReported("file is gone");
  p.Status(StatusLine::Port, "file is gone", Tone::Alarm);
  p.Flush();
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"Opening Com Port...", "  Erase complete"}));
}

// The window's "Sending block n of m..." line is the progress line's business; the history
// around it is printed as it comes, and the last boot line counter once a line follows it.
TEST(WindowPrinter, HistoryLeavesTheBlockCounterToTheProgressLine) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  p.HistoryAdd("Sending Bootstrap...");
  p.TransferBegins(Transfer::BootLines, 0);
  p.Flush();
  for (int n = 1; n <= 3; ++n) {
    p.LineProgress(n);
    p.Flush();
  }
  p.HistoryAdd("Sending FlashCode...");
  p.TransferBegins(Transfer::Blocks, 46);
  p.Flush();
  p.BlockProgress(46, 46);
  p.Flush();
  p.HistoryAdd("FlashCode Upload complete");
  p.Flush();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 5u) << out.str();
  EXPECT_EQ(lines[0], "  Sending Bootstrap...");
  EXPECT_EQ(lines[1], "  Sending line 3...");
  EXPECT_EQ(lines[2], "  Sending FlashCode...");
  EXPECT_EQ(lines[3].rfind("  block 46 of 46 (", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "  FlashCode Upload complete");
}

// The converter edition's JP3 hint is part of the factory panel the operator reads.
TEST(WindowPrinter, FactoryPanelHintsArePrinted) {
  std::ostringstream out;
  WindowPrinter p(out, /*terminal=*/false);
  p.PanelShown(Panel::Factory);
  p.Prompt(Flow::Factory, OperatorPrompt::FitConverterJumpers);
  p.Flush();
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[1], "(If you want to force RS232, attach a jumper to JP3)");
  EXPECT_EQ(lines[2], "Turn the unit's power on now");
}

}  // namespace
}  // namespace tvu::testing
