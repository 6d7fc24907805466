// The main software upload: handshake, erase, the block dialogue, the closing words, the
// reboot wait and the checksum queries, completion. The factory run joins at 44 and leaves at 75.
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "base/elapsed_time.h"
#include "engine/run_end.h"
#include "engine/states.h"
#include "engine/transfer_time.h"
#include "engine/conversion_steps.h"
#include "link/blocks.h"
#include "link/commands.h"
#include "link/unit_replies.h"

namespace tvu {
namespace {

// Limits of the boot block dialogue and of the checks after it, in ticks unless named otherwise.
constexpr int kHandshakeSends = 250;        // further "U" sends while no "READY" comes
constexpr int kBootBlockReplyTicks = 1000;  // each boot block line, from "GO" on
constexpr int kVersionReplyTicks = 100;     // each "SWR?" query
constexpr int kVersionQueries = 20;
constexpr int kChecksumReplyTicks = 200;    // the "FCS?" query
// "LO" is in each of the boot block's lines that ask for a block, ask for it again or report a
// failed upload.
constexpr std::string_view kBlockRequestWord = "LO";
// "READ": as much of the boot block's "READY" as can have come before the rest.
constexpr std::size_t kReadyStartMax = std::string_view("READY").size() - 1;

// One tick of a wait for a boot block or remote-control line: WaitingFor names it for the
// time-out report, the reply goes into LastReply, and a second without an answer is reported.
WaitStatus AwaitLine(RunContext& c, Wait what, std::string_view word, bool lf = false) {
  c.v.WaitingFor = what;
  const AwaitResult r = lf ? AwaitReplyLF(c, word) : AwaitReply(c, word);
  c.v.LastReply = r.reply;
  if (r.status == WaitStatus::Waiting) ReportWaiting(c, what, c.v.ReplyWaitTicks, c.v.ReplyTimeoutTicks);
  return r.status;
}

void SendU(RunContext& c) {
  c.Serial1.SendString("U");
  c.CaptureWrite("U", "[out]");
  ++c.v.TryCount;
}

void State44(RunContext& c) {
  SendU(c);
  c.v.RunState = State::AwaitReady;
}

void State45(RunContext& c) {
  c.v.WaitingFor = Wait::Ready;
  if (c.v.RxText.contains("READY")) {
    c.Events().ReplyReceived(c.v.RxText);
    c.display.PromptShown(Flow::Main, true);
    c.v.RunState = State::SendGo;
    return;
  }
  // Whatever came instead is no answer to the "U" (a unit left on the line after a failed upload
  // asks for its block again after each pass): only the first letters of a READY still arriving
  // are kept, so the answer always finds room however many passes the port waits.
  const std::string_view rx = c.v.RxText;
  if (rx.size() > kReadyStartMax) c.v.RxText = rx.substr(rx.size() - kReadyStartMax);
  SendU(c);
  ReportWaiting(c, c.v.WaitingFor, c.v.TryCount, kHandshakeSends + 1);
  if (c.v.TryCount > kHandshakeSends) c.v.RunState = State::TimedOut;
}

void State54(RunContext& c) {
  c.v.BlockNumber = 0;
  c.display.HistoryAdd("Got U,READY handshake");
  c.display.HistoryAdd("Sending GO");
  c.display.Status(StatusLine::Progress, "Got READY, sending GO...");
  SendBareCommand(c, "GO");
  c.v.ReplyTimeoutTicks = kBootBlockReplyTicks;
  c.v.RunState = State::AwaitErasing;
}

// A line on the run panel. The factory run shares these states but shows the factory panel,
// so there the line goes into the history too: a failure must not end unseen.
void Report(RunContext& c, const std::string& text) {
  c.display.Status(StatusLine::Progress, text);
  if (!c.v.MainUpload) c.display.HistoryAdd(text);
}

void Unexpected(RunContext& c) {
  const std::string text = "unexpected response: " + c.v.LastReply.str();
  EndRun(c, RunEnd::UnexpectedResponse, text);
  Report(c, text);
  c.v.RunState = State::Idle;
}

void State55(RunContext& c) {
  switch (AwaitLine(c, Wait::Erasing, "ERASING")) {
    case WaitStatus::Received: c.v.RunState = State::CheckErasing; break;
    case WaitStatus::TimedOut: c.v.RunState = State::TimedOut; break;
    case WaitStatus::Waiting: break;
  }
}

void State56(RunContext& c) {
  if (c.v.LastReply.contains("ERASING")) {
    c.display.HistoryAdd("Erasing...");
    c.display.Status(StatusLine::Progress, "Erasing...");
    c.v.ReplyWaitTicks = 0;
    c.v.RunState = State::AwaitEraseLine;
  } else {
    Unexpected(c);
  }
}

void State57(RunContext& c) {
  switch (AwaitLine(c, Wait::EraseEnd, "ERASE")) {
    case WaitStatus::Received: c.v.RunState = State::JudgeEraseLine; break;
    case WaitStatus::TimedOut: c.v.RunState = State::TimedOut; break;
    case WaitStatus::Waiting: break;
  }
}

void State58(RunContext& c) {
  if (c.v.LastReply.contains("ERASE ERROR")) {
    ++c.v.Outcome.erase_errors;
    c.display.HistoryAdd(c.v.LastReply.str());
    c.display.Status(StatusLine::Progress, c.v.LastReply.str());
    c.v.ReplyWaitTicks = 0;
    c.v.RunState = State::AwaitEraseErrorLine;
  } else if (c.v.LastReply.contains("COMPLETE")) {
    c.display.HistoryAdd("Erase complete");
    c.display.Status(StatusLine::Progress, "Erase complete...");
    c.v.RunState = State::PrepareBlocks;
  } else {
    Unexpected(c);
  }
}

void State59(RunContext& c) {
  const WaitStatus w = AwaitLine(c, Wait::ErrorBlock, "BLOCK");
  c.CaptureWrite(c.v.LastReply, "[in]");
  if (w == WaitStatus::Received) c.v.RunState = State::ShowEraseErrorLine;
  if (w == WaitStatus::TimedOut) c.v.RunState = State::TimedOut;
}

void State60(RunContext& c) {
  c.display.HistoryAdd(c.v.LastReply.str());
  c.display.Status(StatusLine::Progress, c.v.LastReply.str());
  c.v.ReplyWaitTicks = 0;
  c.v.RunState = State::AwaitEraseLine;
}

void State66(RunContext& c) {
  c.v.HeardFromUnit = false;
  c.v.LastHeardAt = c.clock.SteadySeconds();
  c.v.ResendsInARow = 0;
  c.v.BlockFile.Seek(0);
  c.v.ReplyWaitTicks = 0;
  c.display.HistoryAdd("Sending FlashCode...");
  c.display.TransferBegins(Transfer::Blocks, c.v.BlockTotal);
  c.v.Outcome.blocks_total = c.v.BlockTotal;
  c.v.RunState = State::BlockDialogue;
}

// A run limit ended the block transfer: the run ends as `end` with `text` on the panel, as a
// time-out does (state 99).
void GiveUp(RunContext& c, RunEnd end, const std::string& text) {
  OfferAnotherGo(c);
  if (end == RunEnd::TimedOut) {
    EndRunTimedOut(c, c.v.WaitingFor, text);
  } else {
    EndRun(c, end, text);
  }
  c.display.HistoryAdd(text);
  c.display.Status(StatusLine::Progress, text);
  c.display.Prompt(Flow::Main, OperatorPrompt::None);
  c.v.RunState = State::Idle;
}

// One step of the block transfer under the front end's silence limit; true when the unit has
// now sent nothing for that long and the run was ended. The silence is measured on the clock,
// not in ticks, so the limit keeps its seconds whatever the timer's period.
bool GaveUpOnSilence(RunContext& c) {
  RunVars& v = c.v;
  const double now = c.clock.SteadySeconds();
  if (v.HeardFromUnit) {
    v.HeardFromUnit = false;
    v.LastHeardAt = now;
    return false;
  }
  const int limit = c.limits.give_up_after_seconds;
  if (limit <= 0 || now - v.LastHeardAt + 0.001 < limit) return false;  // a millisecond for rounding
  GiveUp(c, RunEnd::TimedOut, "No answer from the unit for " + std::to_string(limit) + " seconds");
  return true;
}

// A block the unit refuses again and again (a bad cable) is given up under the front end's limit
// instead of being sent for ever; true when the run was ended so.
bool GaveUpOnResends(RunContext& c) {
  const RunVars& v = c.v;
  const int limit = c.limits.max_resends;
  if (v.BlockNumber <= 0 || limit <= 0 || v.ResendsInARow < limit) return false;
  GiveUp(c, RunEnd::UploadFailed,
         "Block " + std::to_string(v.BlockNumber) + " was sent again " + std::to_string(v.ResendsInARow) +
             " times in a row, upload given up");
  return true;
}

// The next block of the file, for the first time.
void SendBlock(RunContext& c) {
  c.v.ResendsInARow = 0;
  SendNextBlock(c);
  c.display.BlockProgress(c.v.BlockNumber, c.v.BlockTotal);
  c.v.Outcome.blocks_sent = c.v.BlockNumber;
  c.Events().BlockSent(c.v.BlockNumber, c.v.BlockTotal);
}

// Sends the current block again; returns the next state: 67, the wait for the unit's request.
// Before the first block has gone out there is no current block (the request for it was lost or
// garbled): the unit is waiting for the first one, or, with an empty block file, for the closing
// words (73).
State SendAgain(RunContext& c, ResendReason why) {
  RunVars& v = c.v;
  if (GaveUpOnResends(c)) return State::Idle;
  if (v.BlockNumber > 0) {
    ++v.ResendsInARow;
    WriteBlock(c);
    ++v.Outcome.resends;
    c.Events().BlockResent(v.BlockNumber, v.BlockTotal, why);
  } else if (v.BlockTotal > 0) {
    SendBlock(c);
  } else {
    return State::SendUploadDone;
  }
  return State::BlockDialogue;
}

// Stops capture after a failed upload. A log that cannot be closed is reported as the log's own
// failure; the upload's failure stands.
void StopCapture(RunContext& c) {
  if (!c.capture.On()) return;
  try {
    c.capture.CloseCapture();
  } catch (const std::exception& e) {
    if (c.capture.on_write_error) c.capture.on_write_error(e.what());
  }
}

void State67(RunContext& c) {
  RunVars& v = c.v;
  if (GaveUpOnSilence(c)) return;
  const WaitStatus w = AwaitLine(c, Wait::BlockRequest, kBlockRequestWord);
  if (w == WaitStatus::Waiting) return;
  if (w == WaitStatus::TimedOut) {
    v.ResendWhy = ResendReason::NoAnswer;
    v.RunState = State::ResendBlock;
    return;
  }
  // "RESEND" contains "SEND", so it is looked for first.
  if (v.LastReply.contains("RESEND")) {
    v.ReplyWaitTicks = 0;
    v.RunState = SendAgain(c, ResendReason::Requested);
  } else if (v.LastReply.contains("SEND")) {
    if (v.BlockNumber == v.BlockTotal) {
      v.RunState = State::SendUploadDone;
    } else {
      SendBlock(c);
      v.ReplyWaitTicks = 0;
      v.RunState = State::BlockDialogue;
    }
  } else if (v.LastReply.contains("FAILED")) {
    Report(c, "Upload failed");
    c.display.Status(StatusLine::Step, "");
    StopCapture(c);
    v.RunState = State::Halted;
  } else {
    v.ResendWhy = ResendReason::Unknown;
    v.RunState = State::ResendBlock;
  }
}

void State999(RunContext& c) {
  if (GaveUpOnSilence(c) || GaveUpOnResends(c)) return;
  c.v.RxText.clear();
  c.CaptureWrite("resend", "[out]");
  c.v.ReplyWaitTicks = 0;
  c.v.RunState = SendAgain(c, c.v.ResendWhy);
}

void State73(RunContext& c) {
  SendBareCommand(c, "UPLOAD DONE");
  c.display.Status(StatusLine::Headline, "Upload done...");
  c.v.RunState = State::AwaitThankYou;
}

void State74(RunContext& c) {
  switch (AwaitLine(c, Wait::ThankYou, "THANK YOU")) {
    case WaitStatus::Received: c.v.RunState = State::EndBlocks; break;
    case WaitStatus::TimedOut: c.v.RunState = State::TimedOut; break;
    case WaitStatus::Waiting: break;
  }
}

void State75(RunContext& c) {
  RunVars& v = c.v;
  if (!v.MainUpload) {
    v.RunState = State::FactoryComplete;
    return;
  }
  c.display.Status(StatusLine::Progress, "");
  c.display.ProgressHidden();
  ReadFileChecksum(c.v);
  v.Outcome.file_checksum = v.FileChecksum.str();
  c.display.Status(StatusLine::Headline, "Software Upload complete");
  v.BlockFile.Close();
  if (v.BlockTotal < kChecksumQueryBlocks) {
    v.HelpTopic = 5;
    v.RunState = State::Complete;
    return;
  }
  c.display.Status(StatusLine::Step, "Unit re-booting, wait ...");
  v.HelpTopic = 5;
  v.RunState = State::AwaitReboot;
  v.RebootTicks = 0;
  c.Serial1.SetBaudrate(9600);
}

void State76(RunContext& c) {
  ++c.v.RebootTicks;
  if (c.v.RebootTicks >= kRebootTicks) {
    c.v.ReplyTimeoutTicks = kVersionReplyTicks;
    c.display.Status(StatusLine::Step, "Querying unit memory checksum ...");
    c.v.RunState = State::SendVersionQuery;
    c.v.TryCount = 0;
  }
}

void State77(RunContext& c) {
  SendFramedCommand(c, "0000", "SWR?");
  ++c.v.TryCount;
  c.v.RunState = State::AwaitVersion;
}

void State78(RunContext& c) {
  switch (AwaitLine(c, Wait::Version, "SWR=", /*lf=*/true)) {
    case WaitStatus::Received:
      // Only shows that the unit's application runs; kept for the record.
      c.v.Outcome.unit_software = ReplyValue(c.v.LastReply.str(), "SWR=");
      c.v.RunState = State::SendChecksumQuery;
      break;
    case WaitStatus::TimedOut: c.v.RunState = c.v.TryCount == kVersionQueries ? State::TimedOut : State::SendVersionQuery; break;
    case WaitStatus::Waiting: break;
  }
}

void State79(RunContext& c) {
  SendFramedCommand(c, "0000", "FCS?");
  c.v.ReplyTimeoutTicks = kChecksumReplyTicks;
  c.v.RunState = State::AwaitChecksum;
}

void State80(RunContext& c) {
  switch (AwaitLine(c, Wait::Checksum, "FCS", /*lf=*/true)) {
    case WaitStatus::Received: c.v.RunState = State::CompareChecksums; break;
    case WaitStatus::TimedOut: c.v.RunState = State::TimedOut; break;
    case WaitStatus::Waiting: break;
  }
}

void State81(RunContext& c) {
  RunVars& v = c.v;
  v.UnitChecksum = UnitChecksumInReply(v.LastReply.str());
  v.Outcome.unit_checksum = v.UnitChecksum.str();
  c.display.Status(StatusLine::Port, "Unit memory checksum: " + v.UnitChecksum.str());
  c.display.Status(StatusLine::File, "Upload file checksum: " + v.FileChecksum.str(), Tone::Plain);
  if (SameChecksum(v.UnitChecksum.str(), v.FileChecksum.str())) {
    c.display.Status(StatusLine::Headline, "Checksums match, Upload successful", Tone::Good);
  } else {
    c.display.Status(StatusLine::Headline, "Checksums different, Upload failed", Tone::Alarm);
  }
  v.RunState = State::Complete;
}

void State82(RunContext& c) {
  RunVars& v = c.v;
  if (v.BlockTotal < kChecksumQueryBlocks) {
    EndRun(c, RunEnd::Completed);
  } else if (SameChecksum(v.UnitChecksum.str(), v.FileChecksum.str())) {
    EndRun(c, RunEnd::ChecksumsMatch);
  } else {
    EndRun(c, RunEnd::ChecksumsDifferent, "Checksums different, Upload failed");
  }
  c.Offer([](Offers& o) {
    o.back_to_start = true;
    o.repeat_upload = true;
  });
  c.display.Prompt(Flow::Main, OperatorPrompt::ProgramComplete);
  c.display.Status(StatusLine::Step, "Upload time was " + ElapsedMinutesText(v.StartTime, c.clock.TimeOfDay()) + " minutes",
                   Tone::Plain);
  v.RunState = State::Idle;
}

void State83(RunContext& c) {
  // Reached when the boot block reported a failed upload (state 67).
  EndRun(c, RunEnd::UploadFailed, "Upload failed");
  c.display.Status(StatusLine::Headline, "Software upload halted");
  if (!c.v.MainUpload) c.display.HistoryAdd("Software upload halted");
  c.display.Prompt(Flow::Main, OperatorPrompt::ClickClose);
  // As after a time-out, a factory run is not repeated from here: its block file belongs to the
  // bootstrap that has to be done again.
  const bool main = c.v.MainUpload;
  c.Offer([main](Offers& o) {
    o.repeat_upload = main;
    o.back_to_start = true;
  });
  c.v.RunState = State::Idle;
}

}  // namespace

bool BlockRequestWaiting(const RunContext& c) {
  return c.v.RunState == State::BlockDialogue && ReplyLineWaiting(c, kBlockRequestWord);
}

bool PerformUploadState(RunContext& c, State state) {
  switch (state) {
    case State::SendU: State44(c); return true;
    case State::AwaitReady: State45(c); return true;
    case State::SendGo: State54(c); return true;
    case State::AwaitErasing: State55(c); return true;
    case State::CheckErasing: State56(c); return true;
    case State::AwaitEraseLine: State57(c); return true;
    case State::JudgeEraseLine: State58(c); return true;
    case State::AwaitEraseErrorLine: State59(c); return true;
    case State::ShowEraseErrorLine: State60(c); return true;
    case State::PrepareBlocks: State66(c); return true;
    case State::BlockDialogue: State67(c); return true;
    case State::SendUploadDone: State73(c); return true;
    case State::AwaitThankYou: State74(c); return true;
    case State::EndBlocks: State75(c); return true;
    case State::AwaitReboot: State76(c); return true;
    case State::SendVersionQuery: State77(c); return true;
    case State::AwaitVersion: State78(c); return true;
    case State::SendChecksumQuery: State79(c); return true;
    case State::AwaitChecksum: State80(c); return true;
    case State::CompareChecksums: State81(c); return true;
    case State::Complete: State82(c); return true;
    case State::Halted: State83(c); return true;
    case State::ResendBlock: State999(c); return true;
    default: return false;
  }
}

}  // namespace tvu
