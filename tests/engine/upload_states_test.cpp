// The main upload's states against the test driver, with the unit's lines scripted by the test:
// handshake, erase, the block dialogue, the closing words, the checksum queries and completion.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion_steps.h"
#include "image/block_file.h"
#include "tests/support/run_fixture.h"
#include "tests/support/upload_block.h"

namespace tvu {
namespace {

using testing::RecordingEvents;
using testing::RunFixture;
using testing::TempDir;

// A block file of n blocks (addresses 0, 0x80, ...) with the given trailer.
std::string BlockFileBytes(int n, const std::string& trailer) {
  return testing::UploadBlockFile(n, [](int i) { return static_cast<std::uint8_t>(i & 0x7F); }, trailer);
}

class UploadStates : public ::testing::Test {
 protected:
  void Prepare(int blocks, const std::string& trailer = "1234") {
    dir.Write("up.tvu", BlockFileBytes(blocks, trailer));
    f.OpenPort(38400);
    f.v.BlockFile.Assign(dir.File("up.tvu"));
    f.v.BlockFile.Reset();
    f.v.BlockTotal = blocks;
    f.v.TryCount = 0;
    f.v.StartTime = f.clock.TimeOfDay();
    f.v.RunState = State::SendU;
  }
  int TickUntil(State state, int limit = 5000) { return f.TickUntil(state, limit); }
  void ToBlockDialogue() {
    f.Tick();                 // 44: "U"
    f.Receive("READY\r");
    f.Tick();                 // 45 -> 54
    f.Tick();                 // 54: GO
    EXPECT_EQ(f.TakeWritten(), "UGO\r");  // READY was there when 45 first looked
    f.Receive("ERASING...\r");
    f.Tick();                 // 55 -> 56
    f.Tick();                 // 56 -> 57
    f.Receive("ERASE COMPLETE\r");
    f.Tick();                 // 57 -> 58
    f.Tick();                 // 58 -> 66
    f.Tick();                 // 66 -> 67
    ASSERT_EQ(f.v.RunState, State::BlockDialogue);
  }
  TempDir dir;
  RunFixture f;
};

TEST_F(UploadStates, NoReadyMeans251UsThenTimedOut) {
  Prepare(1);
  const int ticks = TickUntil(State::Idle);
  EXPECT_EQ(f.TakeWritten(), std::string(251, 'U'));
  EXPECT_EQ(ticks, 252);  // 44, 250 ticks of 45 that send, then the report of 99
  EXPECT_EQ(f.ui.Label2.caption, "Timed out waiting for response");
  EXPECT_TRUE(f.ui.BtnRepeatUpload.visible);
}

TEST_F(UploadStates, ReadyAlreadyReceivedIsTakenAtOnce) {
  Prepare(1);
  f.Receive("xxREADY\r");
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::SendGo);
  EXPECT_TRUE(f.ui.Label10.visible);
  EXPECT_EQ(f.TakeWritten(), "U");
}

TEST_F(UploadStates, ZeroBlocksGoStraightToUploadDone) {
  Prepare(0);
  ToBlockDialogue();
  f.TakeWritten();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::SendUploadDone);
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), "UPLOAD DONE\r");
  EXPECT_EQ(f.ui.Label15.caption, "Upload done...");
  f.Receive("THANK YOU\r");
  f.Tick();  // 74 -> 75
  f.Tick();  // 75 -> 82 (under 2000 blocks: no query)
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label15.caption, "Software Upload complete");
  EXPECT_EQ(f.v.FileChecksum.str(), "1234");
  EXPECT_EQ(f.ui.Label10.caption, "Program complete. <Go back to Start> or <Close>");
  EXPECT_EQ(f.serial.Baudrate(), 38400);
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
}

TEST_F(UploadStates, BlockDialogueResendsOnResendUnknownLineAndSilence) {
  Prepare(2);
  ToBlockDialogue();
  f.TakeWritten();
  const std::string bytes = BlockFileBytes(2, "");
  const std::string b1 = bytes.substr(0, 135), b2 = bytes.substr(135, 135);

  f.Receive("SEND BLOCK\r");
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), b1);
  f.Receive("RESEND BLOCK\r");  // contains SEND too: a resend
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), b1);
  EXPECT_EQ(f.v.BlockNumber, 1);
  f.Receive("HELLO\r");          // a line without LO is not taken at all: it waits
  f.Receive("BLOCK SLOW\r");     // a line with LO but no known word: resend through 999
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::ResendBlock);
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), b1);
  EXPECT_EQ(f.v.RunState, State::BlockDialogue);
  // 1000 ticks of silence: the same block again.
  TickUntil(State::ResendBlock, 2000);
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), b1);
  f.Receive("SEND BLOCK\r");
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), b2);
  EXPECT_EQ(f.v.BlockNumber, 2);
  EXPECT_EQ(f.ui.Label2.caption, "Sending block 2 of 2...");
  // The progress replaces the history's last line, and the gauge follows the blocks.
  EXPECT_EQ(f.ui.FUpHist.lines.back(), "Sending block 2 of 2...");
  EXPECT_EQ(f.ui.Gauge.progress, 2);
}

// The observer hears of every block as it goes and of every resend with its reason, of the
// replies, and once a second of a wait that gets no answer.
TEST_F(UploadStates, EventsTellEachBlockEachResendAndWhyAndTheSilence) {
  RecordingEvents events;
  f.c.events = &events;
  Prepare(2);
  ToBlockDialogue();
  EXPECT_EQ(events.With("reply "), (std::vector<std::string>{"reply READY\r", "reply ERASING...\r",
                                                             "reply ERASE COMPLETE\r"}));
  events.events.clear();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.Receive("RESEND BLOCK\r");
  f.Tick();
  f.Receive("BLOCK SLOW\r");
  f.Ticks(2);  // 67 -> 999 -> 67
  TickUntil(State::ResendBlock, 2000);
  f.Tick();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  EXPECT_EQ(events.With("sent ").size() + events.With("resent ").size(), 5u);
  std::vector<std::string> blocks;
  for (const auto& e : events.events) {
    if (e.rfind("sent ", 0) == 0 || e.rfind("resent ", 0) == 0) blocks.push_back(e);
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"sent 1/2", "resent 1/2 requested", "resent 1/2 unknown",
                                              "resent 1/2 no-answer", "sent 2/2"}));
  // 1000 ticks of silence: one report for each whole second before the limit.
  const auto waits = events.With("waiting ");
  ASSERT_EQ(waits.size(), 49u);
  EXPECT_EQ(waits.front(), "waiting waiting for SEND BLOCK message 1/50");
  EXPECT_EQ(waits.back(), "waiting waiting for SEND BLOCK message 49/50");
  EXPECT_EQ(f.v.Outcome.resends, 3);
  EXPECT_EQ(f.v.Outcome.blocks_sent, 2);
  EXPECT_EQ(f.v.Outcome.blocks_total, 2);
  EXPECT_TRUE(events.finished.empty());
}

// The observer hears of each change of state once, whoever made it, however long the stay.
TEST_F(UploadStates, StateEnteredOncePerChange) {
  RecordingEvents events;
  f.c.events = &events;
  Prepare(0);
  f.Ticks(5);  // 44, then four ticks of 45 without "READY"
  f.Receive("READY\r");
  f.Ticks(2);
  EXPECT_EQ(events.With("state "), (std::vector<std::string>{"state 0>44", "state 44>45", "state 45>54",
                                                             "state 54>55"}));
}

// The unit's first request was lost: there is no block to send again yet, so the silence is
// answered with the first block (the old buffer held the block file's trailer, which the unit
// would refuse without end).
TEST_F(UploadStates, LostFirstRequestIsAnsweredWithTheFirstBlock) {
  Prepare(2);
  ToBlockDialogue();
  f.TakeWritten();
  f.v.BlockBuffer.fill(0x55);
  TickUntil(State::ResendBlock, 2000);
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), BlockFileBytes(2, "").substr(0, 135));
  EXPECT_EQ(f.v.BlockNumber, 1);
  f.Receive("RESEND BLOCK\r");
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), BlockFileBytes(2, "").substr(0, 135));
  EXPECT_EQ(f.v.BlockNumber, 1);
}

TEST_F(UploadStates, LostFirstRequestOfAnEmptyFileGoesOnToUploadDone) {
  Prepare(0);
  ToBlockDialogue();
  f.TakeWritten();
  TickUntil(State::ResendBlock, 2000);
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::SendUploadDone);
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), "UPLOAD DONE\r");
}

TEST_F(UploadStates, FailedHaltsTheUpload) {
  Prepare(1);
  ToBlockDialogue();
  f.Receive("UPLOAD FAILED\r");
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Halted);
  EXPECT_EQ(f.ui.Label2.caption, "Upload failed");
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label15.caption, "Software upload halted");
  EXPECT_EQ(f.ui.Label10.caption, "Click on <Close> button");
  EXPECT_TRUE(f.ui.BtnRepeatUpload.visible);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
}

// The factory run shares the block dialogue but shows its own panel: the failure reaches the
// history, and the run is not offered for a repeat (its block file belongs to the bootstrap).
TEST_F(UploadStates, FailedInAFactoryRunIsShownInTheHistoryWithoutRepeat) {
  Prepare(1);
  f.v.MainUpload = false;
  ToBlockDialogue();
  f.Receive("UPLOAD FAILED\r");
  f.Ticks(2);
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_GE(f.ui.FUpHist.lines.size(), 2u);
  EXPECT_EQ(f.ui.FUpHist.lines[f.ui.FUpHist.lines.size() - 2], "Upload failed");
  EXPECT_EQ(f.ui.FUpHist.lines.back(), "Software upload halted");
  EXPECT_FALSE(f.ui.BtnRepeatUpload.visible);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
}

// A block file that cannot be read on ends the run once; the operator can go back to the start.
TEST_F(UploadStates, BlockFileReadErrorEndsTheRunWithAWayBack) {
  Prepare(1);
  f.v.BlockTotal = 3;  // more blocks counted than the file holds
  ToBlockDialogue();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.Receive("SEND BLOCK\r");
  f.Tick();  // the second block's read fails
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.ui.Label12.caption, f.errors[0]);
  EXPECT_TRUE(f.ui.Label10.caption.empty());
  EXPECT_FALSE(f.ui.Gauge.visible);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
  f.Ticks(3);
  EXPECT_EQ(f.errors.size(), 1u);
}

// Fast transfer: in the block dialogue a whole request line is answered as it arrives, between
// ticks; a piece of a line waits for the rest, and the closing words wait for the next tick.
TEST_F(UploadStates, FastTransferAnswersEachRequestWhenItArrives) {
  f.c.fast_transfer = true;
  Prepare(2);
  ToBlockDialogue();
  f.TakeWritten();
  const std::string bytes = BlockFileBytes(2, "");
  const std::string b1 = bytes.substr(0, 135), b2 = bytes.substr(135, 135);

  f.Receive("SEND BLOCK\r");
  EXPECT_EQ(f.TakeWritten(), b1);
  f.Receive("RESEND BLOCK\r");
  EXPECT_EQ(f.TakeWritten(), b1);
  f.Receive("SEND BL");
  EXPECT_EQ(f.TakeWritten(), "");
  f.Receive("OCK\r");
  EXPECT_EQ(f.TakeWritten(), b2);
  EXPECT_EQ(f.ui.Label2.caption, "Sending block 2 of 2...");
  f.Receive("SEND BLOCK\r");  // after the last block: the closing words go at the next tick
  EXPECT_EQ(f.v.RunState, State::SendUploadDone);
  EXPECT_EQ(f.TakeWritten(), "");
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), "UPLOAD DONE\r");
  EXPECT_EQ(f.v.Outcome.resends, 1);
}

// A step between ticks counts no tick: 999 ticks of silence after a block, then the request
// comes between two ticks and is answered; the limit of the next block starts again from there.
TEST_F(UploadStates, FastTransferStepIsNoTick) {
  f.c.fast_transfer = true;
  Prepare(3);
  ToBlockDialogue();
  f.Receive("SEND BLOCK\r");
  f.TakeWritten();
  f.Ticks(999);
  EXPECT_EQ(f.v.ReplyWaitTicks, 999);
  f.Receive("SEND BLOCK\r");
  EXPECT_EQ(f.v.BlockNumber, 2);
  EXPECT_EQ(f.v.Outcome.resends, 0);
  EXPECT_EQ(f.v.ReplyWaitTicks, 0);
  // Lines that are no request do not step and do not count: the silence still lasts 1000 ticks.
  f.Receive("INVALID START\r");
  EXPECT_EQ(f.TickUntil(State::ResendBlock, 2000), 1000);
  EXPECT_EQ(f.v.Outcome.resends, 0);
}

// Outside the block dialogue, and without fast transfer, lines wait for the tick as they always
// did; a request that comes while a tick processes its messages is answered once, by the tick.
TEST_F(UploadStates, FastTransferOnlyInTheBlockDialogue) {
  f.c.fast_transfer = true;
  Prepare(2);
  f.Tick();  // 44: "U"
  f.Receive("READY\r");
  EXPECT_EQ(f.v.RunState, State::AwaitReady);
  f.Ticks(3);
  f.Receive("ERASING...\r");
  EXPECT_EQ(f.v.RunState, State::AwaitErasing);
  f.Ticks(2);
  f.Receive("ERASE COMPLETE\r");
  f.Receive("SEND BLOCK\r");  // 57 waits for the tick: no block before the erase is judged
  EXPECT_EQ(f.v.RunState, State::AwaitEraseLine);
  EXPECT_EQ(f.TakeWritten(), "UGO\r");
  f.Ticks(3);  // 57 -> 58 -> 66 -> 67
  ASSERT_EQ(f.v.RunState, State::BlockDialogue);
  f.Tick();    // the request already there is the tick's
  EXPECT_EQ(f.TakeWritten().size(), 135u);
  f.driver.InjectRx("SEND BLOCK\r");  // notified, but delivered inside the next tick
  f.Tick();
  EXPECT_EQ(f.TakeWritten().size(), 135u);
  EXPECT_EQ(f.v.BlockNumber, 2);

  f.c.fast_transfer = false;
  f.Receive("SEND BLOCK\r");
  EXPECT_EQ(f.v.RunState, State::BlockDialogue);
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::SendUploadDone);
}

// The step logs its state as a tick would, so the log reads as it does without fast transfer.
TEST_F(UploadStates, FastTransferStepLogsItsState) {
  f.c.fast_transfer = true;
  Prepare(1);
  ToBlockDialogue();
  f.capture.ToggleCapture(dir.path());
  f.Receive("SEND BLOCK\r");
  f.capture.CloseCapture();
  const std::string log = dir.Read("Capture.txt");
  const std::size_t in = log.find("[in]SEND BLOCK"), pn = log.find("[pn]67"), block = log.find("  addr 000000");
  ASSERT_NE(in, std::string::npos) << log;
  ASSERT_NE(pn, std::string::npos) << log;
  ASSERT_NE(block, std::string::npos) << log;
  EXPECT_LT(in, pn);
  EXPECT_LT(pn, block);
}

TEST_F(UploadStates, EraseErrorIsShownThenTheEraseGoesOn) {
  Prepare(0);
  f.Tick();
  f.Receive("READY\r");
  f.Ticks(2);
  f.Receive("ERASING...\r");
  f.Ticks(2);
  f.Receive("ERASE ERROR: 05\r");
  f.Tick();  // 57 -> 58
  f.Tick();  // 58 -> 59
  EXPECT_EQ(f.v.RunState, State::AwaitEraseErrorLine);
  EXPECT_EQ(f.ui.Label2.caption, "ERASE ERROR: 05\r");
  f.Receive("BLOCK BASE INDEX: 0005\r");
  f.Tick();  // 59 -> 60
  f.Tick();  // 60 -> 57
  EXPECT_EQ(f.ui.FUpHist.lines.back(), "BLOCK BASE INDEX: 0005\r");
  f.Receive("ERASE COMPLETE\r");
  f.Ticks(2);
  EXPECT_EQ(f.v.RunState, State::PrepareBlocks);
}

TEST_F(UploadStates, UnexpectedEraseLineStopsWithoutEndButtons) {
  Prepare(0);
  f.ui.Label10.caption = "DO NOT INTERRUPT UPLOAD";  // as Start Upload left it
  f.Tick();
  f.Receive("READY\r");
  f.Ticks(2);
  f.Receive("ERASING...\r");
  f.Ticks(2);
  f.Receive("ERASE BLOCK TIMEOUT: 3\r");
  f.Ticks(2);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label2.caption, "unexpected response: ERASE BLOCK TIMEOUT: 3\r");
  EXPECT_FALSE(f.ui.BtnRepeatUpload.visible);
  EXPECT_FALSE(f.ui.BtnBackToStart.visible);
  // The run has ended: no warning says an upload is under way.
  EXPECT_EQ(f.ui.Label10.caption, "");
  EXPECT_EQ(f.v.Outcome.end, RunEnd::UnexpectedResponse);
  EXPECT_EQ(f.v.Outcome.state, State::JudgeEraseLine);
  EXPECT_EQ(f.v.Outcome.message, "unexpected response: ERASE BLOCK TIMEOUT: 3\r");
}

// State 56 judges the line the erase wait took; one without "ERASING" stops the run the same way.
TEST_F(UploadStates, UnexpectedFirstEraseLineClearsTheWarning) {
  f.ui.Label10.caption = "DO NOT INTERRUPT UPLOAD";
  f.v.LastReply = "GARBLED\r";
  f.v.RunState = State::CheckErasing;
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label2.caption, "unexpected response: GARBLED\r");
  EXPECT_EQ(f.ui.Label10.caption, "");
  EXPECT_EQ(f.v.Outcome.end, RunEnd::UnexpectedResponse);
  EXPECT_EQ(f.v.Outcome.state, State::CheckErasing);
}

// A capture log that cannot be closed when the unit reports a failed upload is the log's own
// failure, reported once; the upload's failure text, its halt and its outcome stand.
TEST_F(UploadStates, CaptureThatCannotBeClosedDoesNotHideTheFailedUpload) {
  f.capture.open_file = [](const std::string&) { return std::fopen("/dev/full", "ab"); };  // every flush fails
  std::vector<std::string> log_errors;
  f.capture.on_write_error = [&log_errors](const std::string& m) { log_errors.push_back(m); };
  f.capture.ToggleCapture(dir.path());
  ASSERT_TRUE(f.capture.On());
  Prepare(1);
  ToBlockDialogue();
  f.Receive("UPLOAD FAILED\r");
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Halted);
  EXPECT_EQ(f.ui.Label2.caption, "Upload failed");
  EXPECT_FALSE(f.capture.On());
  EXPECT_EQ(log_errors.size(), 1u);
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label15.caption, "Software upload halted");
  EXPECT_EQ(f.ui.Label10.caption, "Click on <Close> button");
  EXPECT_NE(f.ui.Label12.caption, log_errors.empty() ? "" : log_errors[0]);
  EXPECT_TRUE(f.errors.empty()) << f.errors.front();
  EXPECT_EQ(f.v.Outcome.end, RunEnd::UploadFailed);
  EXPECT_EQ(f.v.Outcome.message, "Upload failed");
}

// The front end's run limits on the block transfer. A unit that has sent nothing for the limit
// ends the run as a time-out, even across the engine's own resends; one that answers is not
// silent however long the dialogue takes.
TEST_F(UploadStates, SilenceLimitEndsTheTransferAsATimeOut) {
  f.c.limits.give_up_after_seconds = 120;
  Prepare(2);
  ToBlockDialogue();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.TakeWritten();
  const int ticks = TickUntil(State::Idle, 10000);
  EXPECT_EQ(ticks, 120 * kTicksPerSecond);
  EXPECT_EQ(f.v.Outcome.resends, 2);  // at 50 s and 100 s the block went again
  EXPECT_EQ(f.v.Outcome.end, RunEnd::TimedOut);
  EXPECT_EQ(f.v.Outcome.message, "No answer from the unit for 120 seconds");
  EXPECT_EQ(f.v.Outcome.waiting_for, "waiting for SEND BLOCK message");
  EXPECT_EQ(f.ui.Label2.caption, "No answer from the unit for 120 seconds");
  EXPECT_TRUE(f.ui.BtnRepeatUpload.visible);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_TRUE(f.ui.Label10.caption.empty());
}

TEST_F(UploadStates, UnitThatAnswersIsNotSilentAndNoLimitResendsWithoutEnd) {
  f.c.limits.give_up_after_seconds = 2;
  Prepare(2);
  ToBlockDialogue();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  // Five seconds of requests to send the block again, each answered.
  for (int i = 0; i < 5 * kTicksPerSecond; ++i) {
    f.Receive("RESEND BLOCK\r");
    f.Tick();
  }
  EXPECT_EQ(f.v.RunState, State::BlockDialogue);
  EXPECT_EQ(f.v.Outcome.resends, 100);
  // Without a limit (the window), a silent unit is sent its block again for ever.
  f.c.limits = {};
  f.Ticks(5100);  // 50 s and the tick of 999, five times
  EXPECT_EQ(f.v.RunState, State::BlockDialogue);
  EXPECT_FALSE(f.v.Outcome.ended());
  EXPECT_EQ(f.v.Outcome.resends, 105);
}

TEST_F(UploadStates, ResendLimitCountsOneBlockInARowAndNamesIt) {
  f.c.limits.max_resends = 3;
  Prepare(3);
  ToBlockDialogue();
  const std::string bytes = BlockFileBytes(3, "");
  f.Receive("SEND BLOCK\r");
  f.Tick();
  for (int i = 0; i < 3; ++i) {  // block 1 refused three times: the limit, not over it
    f.Receive("RESEND BLOCK\r");
    f.Tick();
  }
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.TakeWritten();
  for (int i = 0; i < 3; ++i) {  // a new block starts a new count
    f.Receive("RESEND BLOCK\r");
    f.Tick();
  }
  EXPECT_EQ(f.TakeWritten(), bytes.substr(135, 135) + bytes.substr(135, 135) + bytes.substr(135, 135));
  f.Receive("BLOCK SLOW\r");  // an unknown line is a resend too, through 999
  f.Ticks(2);
  EXPECT_EQ(f.TakeWritten(), "");  // the fourth time in a row is not sent
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::UploadFailed);
  EXPECT_EQ(f.v.Outcome.message, "Block 2 was sent again 3 times in a row, upload given up");
  EXPECT_EQ(f.v.Outcome.resends, 6);
  EXPECT_EQ(f.ui.Label2.caption, f.v.Outcome.message);
}

// The factory run shares the block dialogue: the limit's report reaches its history, and the
// run is not offered for a repeat.
TEST_F(UploadStates, LimitInAFactoryRunIsShownInTheHistory) {
  f.c.limits.give_up_after_seconds = 1;
  Prepare(1);
  f.v.MainUpload = false;
  ToBlockDialogue();
  TickUntil(State::Idle, 100);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::TimedOut);
  EXPECT_EQ(f.ui.FUpHist.lines.back(), "No answer from the unit for 1 seconds");
  EXPECT_FALSE(f.ui.BtnRepeatUpload.visible);
}

class ChecksumQuery : public UploadStates {
 protected:
  // Runs a 2000-block upload up to the reboot wait.
  void ToReboot() {
    Prepare(2000, "EE72");
    ToBlockDialogue();
    for (int i = 0; i <= 2000; ++i) {
      f.Receive("SEND BLOCK\r");
      f.Tick();
    }
    ASSERT_EQ(f.v.RunState, State::SendUploadDone);
    f.Tick();
    f.Receive("THANK YOU\r");
    f.Ticks(2);  // 74, 75
    ASSERT_EQ(f.v.RunState, State::AwaitReboot);
    EXPECT_EQ(f.serial.Baudrate(), 9600);
    EXPECT_EQ(f.ui.Label4.caption, "Unit re-booting, wait ...");
    f.TakeWritten();
    EXPECT_EQ(TickUntil(State::SendVersionQuery), 90);  // 4.5 seconds
  }
};

TEST_F(ChecksumQuery, MatchingChecksumIsGreen) {
  ToReboot();
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), "<0000/SWR?\r");
  f.Receive(">0000/SWR=1.01\r\n");
  f.Tick();  // 78 -> 79
  f.Tick();  // 79: FCS?
  EXPECT_EQ(f.TakeWritten(), "<0000/FCS?\r");
  f.Receive(">0000/FCS=Boot:1A2B Main:EE72\r\n");
  f.clock.AdvanceSeconds(5 * 60 + 30);
  f.Ticks(3);  // 80, 81, 82
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label12.caption, "Unit memory checksum: EE72");
  EXPECT_EQ(f.ui.Label8.caption, "Upload file checksum: EE72");
  EXPECT_EQ(f.ui.Label15.caption, "Checksums match, Upload successful");
  EXPECT_EQ(f.ui.Label15.font.color, kGreen);
  EXPECT_EQ(f.ui.Label4.caption, "Upload time was 05:30 minutes");
}

TEST_F(ChecksumQuery, DifferentChecksumIsRedAndReplyWithoutMainTakesPositionFive) {
  ToReboot();
  f.Tick();
  f.Receive(">0000/SWR=1.01\r\n");
  f.Ticks(2);
  f.Receive(">0000/FCS=EE72\r\n");
  f.Ticks(3);
  EXPECT_EQ(f.v.UnitChecksum.str(), "0/FC");
  EXPECT_EQ(f.ui.Label15.caption, "Checksums different, Upload failed");
  EXPECT_EQ(f.ui.Label15.font.color, kRed);
}

// The unit's checksum and the file's trailer are four hexadecimal digits in either case and are
// compared as numbers; a text that is not four hexadecimal digits never matches.
struct CompareCase {
  const char* name;
  const char* trailer;
  const char* reply;
  bool match;
};
void PrintTo(const CompareCase& t, std::ostream* os) { *os << t.name; }

class ChecksumCompare : public UploadStates, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(ChecksumCompare, State81ComparesFourHexDigitsAsANumber) {
  const CompareCase& t = GetParam();
  f.v.BlockTotal = 2000;
  f.v.FileChecksum = t.trailer;
  f.v.LastReply = t.reply;
  f.v.RunState = State::CompareChecksums;
  f.Ticks(2);  // 81, 82
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label15.caption, t.match ? "Checksums match, Upload successful" : "Checksums different, Upload failed");
  EXPECT_EQ(f.ui.Label15.font.color, t.match ? kGreen : kRed);
  EXPECT_EQ(f.v.Outcome.end, t.match ? RunEnd::ChecksumsMatch : RunEnd::ChecksumsDifferent);
  EXPECT_EQ(f.ui.Label8.caption, std::string("Upload file checksum: ") + t.trailer);  // shown as the file has it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChecksumCompare,
    ::testing::Values(CompareCase{"SameUpperCase", "EE72", ">0000/FCS=Boot:1A2B Main:EE72\r\n", true},
                      CompareCase{"LowerCaseTrailer", "ee72", ">0000/FCS=Boot:1A2B Main:EE72\r\n", true},
                      CompareCase{"LowerCaseReply", "EE72", ">0000/FCS=Boot:1a2b Main:ee72\r\n", true},
                      CompareCase{"MixedCaseOtherValue", "ee72", ">0000/FCS=Boot:1A2B Main:EE73\r\n", false},
                      CompareCase{"ReplyCutShort", "EE72", ">0000/FCS=Boot:1A2B Main:EE7\r\n", false},
                      CompareCase{"SameTextButNotHex", "WXYZ", ">0000/FCS=Boot:1A2B Main:WXYZ\r\n", false},
                      CompareCase{"ShortTrailer", "E72", ">0000/FCS=Boot:1A2B Main:E72\r\n\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksumQuery, TwentiethSwrQueryTimingOutEndsTheRun) {
  ToReboot();
  const int ticks = TickUntil(State::Idle, 5000);
  EXPECT_EQ(f.TakeWritten().size(), 20 * std::string("<0000/SWR?\r").size());
  EXPECT_EQ(ticks, 20 * (1 + 100) + 1);  // each query: 77 once, 100 ticks of 78; then 99
  EXPECT_EQ(f.ui.Label2.caption, "Timed out waiting for SWR=");
}

struct TimeCase {
  double seconds;
  const char* text;
};

class UploadTimeText : public UploadStates, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(UploadTimeText, State82WritesMinutesAndSeconds) {
  f.clock.Set(0.5);
  f.v.StartTime = 0.5;
  f.clock.AdvanceSeconds(GetParam().seconds);
  f.v.RunState = State::Complete;
  f.Tick();
  EXPECT_EQ(f.ui.Label4.caption, std::string("Upload time was ") + GetParam().text + " minutes");
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadTimeText,
                         ::testing::Values(TimeCase{330, "05:30"}, TimeCase{3930, "65:30"}, TimeCase{127.6, "02:07"},
                                           TimeCase{0, "unavailable"}, TimeCase{-60, "unavailable"}));

}  // namespace
}  // namespace tvu
