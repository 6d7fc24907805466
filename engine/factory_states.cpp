// The factory bootstrap upload: the jumper instructions, the C161's bootstrap loader (zero byte
// and identification), the two loaders, the boot block image line by line, then the change to
// 38400 baud and the conversion of the built-in flash code image into the reserved block file,
// which the main upload's states (44 to 75) send. State 599 reports the end.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_file.h"
#include "base/elapsed_time.h"
#include "base/own_file.h"
#include "engine/conversion_steps.h"
#include "engine/run_end.h"
#include "engine/run_files.h"
#include "engine/states.h"
#include "firmware/unit_images.h"
#include "link/bootstrap.h"
#include "link/commands.h"

namespace tvu {
namespace {

constexpr char kIdentA = static_cast<char>(0xB5);
constexpr char kIdentB = static_cast<char>(0xD5);
constexpr char kLoader1Ack = 0x22;  // '"'
constexpr char kLoader2Ack = 'U';

constexpr int kZeroByteTicks = 45;
constexpr int kZeroByteResendTicks = 5;  // the zero byte goes out again every fifth tick
constexpr int kLoader1Ticks = 10;
constexpr int kLoader2Ticks = 100;
constexpr int kLineTicks = 100;  // over every send of one boot block line
constexpr int kBadLineLimit = 5;

std::string ReservedImage(const RunVars& v) { return v.DataDir + "Reserved.BIN"; }
std::string ReservedBlocks(const RunVars& v) { return v.DataDir + "Reserved.TVU"; }

// A conversion step of the reserved files that failed leaves no half-built image or block file.
template <typename Step>
void ConversionStep(RunContext& c, Step step) {
  try {
    step();
  } catch (...) {
    CloseRunFiles(c.v, RunFilesEnd::ConversionFailed);
    throw;
  }
}

// The chip or a loader answered wrongly: the run stops with the message in the history.
void Stop(RunContext& c, const std::string& message) {
  EndRun(c, RunEnd::UnexpectedResponse, message);
  c.display.HistoryAdd(message);
  c.v.RunState = State::Idle;
}

// No answer came in time: "Timed out " + what was awaited, in the history.
void StopTimedOut(RunContext& c, Wait waiting_for) {
  const std::string message = "Timed out " + std::string(WaitText(waiting_for));
  EndRunTimedOut(c, waiting_for, message);
  c.display.HistoryAdd(message);
  c.v.RunState = State::Idle;
}

// A wait for the chip's or a loader's answer bytes, one tick. While nothing has come, the tick
// is counted in TryCount (a whole second of that is reported) and true is returned; an answer
// is passed on to the observer.
bool NoAnswerYet(RunContext& c, Wait waiting_for, int limit_ticks) {
  if (!c.v.RxText.empty()) {
    c.Events().ReplyReceived(c.v.RxText);
    return false;
  }
  ++c.v.TryCount;
  ReportWaiting(c, waiting_for, c.v.TryCount, limit_ticks + 1);
  return true;
}

void State544(RunContext& c) {
  c.Serial1.SendByte(0);
  c.CaptureWrite("char 0", "[out]");
  ++c.v.TryCount;
  c.v.RunState = State::AwaitChipId;
}

void State545(RunContext& c) {
  RunVars& v = c.v;
  const Wait waiting_for = Wait::ChipAnswer;
  if (NoAnswerYet(c, waiting_for, kZeroByteTicks)) {
    if (v.TryCount > kZeroByteTicks) {
      StopTimedOut(c, waiting_for);
      c.display.PromptShown(Flow::Factory, false);
    } else if (v.TryCount % kZeroByteResendTicks == 0) {
      v.RunState = State::SendZeroByte;
    }
    return;
  }
  if (v.RxText.contains(kIdentA) || v.RxText.contains(kIdentB)) {
    c.display.HistoryAdd("Got correct response from C161 chip");
    v.RunState = State::SendLoader1;
  } else {
    Stop(c, "Got C161 response: " + v.RxText.str());
  }
}

void State546(RunContext& c) {
  c.display.HistoryAdd("Sending Loader 1...");
  c.v.LoaderText = firmware::Loader1Hex();
  SendHexText(c, c.v.LoaderText);
  c.v.TryCount = 0;
  c.v.RunState = State::AwaitLoader1;
}

void State548(RunContext& c) {
  RunVars& v = c.v;
  const Wait waiting_for = Wait::Loader1;
  if (NoAnswerYet(c, waiting_for, kLoader1Ticks)) {
    if (v.TryCount > kLoader1Ticks) StopTimedOut(c, waiting_for);
    return;
  }
  if (v.RxText.contains(kLoader1Ack)) {
    c.display.HistoryAdd("Loader 1 complete");
    v.RunState = State::SendLoader2;
  } else {
    Stop(c, "Problem - bad checksum response to Loader1");
  }
}

void State550(RunContext& c) {
  c.display.HistoryAdd("Sending Loader 2...");
  for (const std::string& piece : firmware::Loader2Pieces()) {
    c.v.LoaderText = piece;
    SendHexText(c, c.v.LoaderText);
  }
  c.v.TryCount = 0;
  c.v.RunState = State::AwaitLoader2;
}

void SendNextLine(RunContext& c) {
  c.v.LineCheckChar = NextBootLine(c, *c.boot_lines);
  c.display.LineProgress(c.v.LineNumber);
  SendHexText(c, c.v.LoaderText);
  c.v.TryCount = 0;
}

void State552(RunContext& c) {
  RunVars& v = c.v;
  const Wait waiting_for = Wait::Loader2;
  if (NoAnswerYet(c, waiting_for, kLoader2Ticks)) {
    if (v.TryCount > kLoader2Ticks) StopTimedOut(c, waiting_for);
    return;
  }
  if (!v.RxText.contains(kLoader2Ack)) {
    Stop(c, "Problem - bad checksum response to Loader 2");
    return;
  }
  c.display.HistoryAdd("Loader 2 complete");
  c.display.HistoryAdd("Sending Bootstrap...");
  c.display.TransferBegins(Transfer::BootLines, 0);
  v.LineNumber = 0;
  v.MemoLineIndex = -1;
  v.HexEndSeen = false;
  SendNextLine(c);
  v.BadLineReplies = 0;
  v.RunState = State::BootLines;
}

void State568(RunContext& c) {
  RunVars& v = c.v;
  if (v.HexEndSeen) {
    // The end-of-file record has gone out; the loader starts the boot block without an answer.
    v.RunState = State::FactoryBaud38400;
    return;
  }
  const Wait waiting_for = Wait::BootLine;
  if (NoAnswerYet(c, waiting_for, kLineTicks)) {
    if (v.TryCount > kLineTicks) StopTimedOut(c, waiting_for);
    return;
  }
  if (v.RxText.contains(static_cast<char>(v.LineCheckChar))) {
    SendNextLine(c);
    v.BadLineReplies = 0;
    return;
  }
  ++v.BadLineReplies;
  if (v.BadLineReplies >= kBadLineLimit) {
    Stop(c, "Problem - got bad checksum 5 times, bad cable?");
    return;
  }
  // The same line again; its time allowance runs on over every send.
  SendHexText(c, v.LoaderText);
}

void State571(RunContext& c) {
  c.Serial1.SetBaudrate(38400);
  c.display.HistoryAdd("Bootstrap Upload complete");
  c.display.HistoryAdd("Changing baudrate to 38400...");
  c.v.RunState = State::FactoryFlushBeforeImage;
}

// Whatever the line carried around the change of speed is dropped.
void ClearLine(RunContext& c) {
  c.Serial1.FlushRxQueue();
  c.Serial1.FlushTxQueue();
  std::string discarded;
  c.Serial1.ReadString(discarded, kShortTextMax);
  c.v.RxText.clear();
}

void State572(RunContext& c) {
  ClearLine(c);
  c.v.RunState = State::FactoryNameFiles;
}

void State574(RunContext& c) {
  ClearLine(c);
  c.v.RunState = State::FactoryConvertFlashCode;
}

void State573(RunContext& c) {
  RunVars& v = c.v;
  v.FileBaseName = "Reserved";
  v.BlockFileName = ReservedBlocks(v);
  v.BinFileName = ReservedImage(v);
  c.display.HistoryAdd("Emptying binary file...");
  ConversionStep(c, [&c] {
    // The reserved files are written, read back and deleted in the data directory: never in a
    // folder where another user could swap them.
    CheckOwnFolder(c.v.DataDir);
    CreateEmptyImage(c.v);
  });
  v.RunState = State::FactoryFlushAfterImage;
}

void State575(RunContext& c) {
  c.display.HistoryAdd("Binary file emptied");
  c.display.HistoryAdd("Processing .h86 to .bin format...");
  ConversionStep(c, [&c] {
    ConvertHexToImage(c.v, FlashCode{c.FlashCodeLines(), [&c](const std::string& line) { c.CaptureWrite(line, "[fsh]"); }});
  });
  c.display.HistoryAdd(".bin complete");
  c.v.RunState = State::FactoryBuildBlockFile;
}

void State576(RunContext& c) {
  RunVars& v = c.v;
  c.display.HistoryAdd("Processing .bin to .tvu format...");
  ConversionStep(c, [&c] {
    c.v.BlockFile.Assign(c.v.BlockFileName);
    c.v.BlockFile.RewriteOutput();
    BuildBlockFile(c.v);
  });
  c.display.HistoryAdd(".tvu complete");
  c.display.HistoryAdd("Checksum is " + v.LastReply.str());
  v.RunState = State::SendU;
}

void State599(RunContext& c) {
  RunVars& v = c.v;
  const std::string seconds = ElapsedSecondsText(v.StartTime, c.clock.TimeOfDay());
  EndRun(c, RunEnd::Completed);
  c.display.HistoryAdd("FlashCode Upload complete");
  c.display.HistoryAdd(" ");
  c.display.HistoryAdd("Factory Upload completed in " + seconds + " seconds");
  c.display.Status(StatusLine::FactoryTime, "");
  c.display.Prompt(Flow::Factory, OperatorPrompt::RemoveJumpers);
  // The reserved files go the way every run's files go: the one clean-up deletes them under the
  // names they were made with (on a case-sensitive file system another spelling would leave
  // them behind).
  const std::vector<std::string> errors = CloseRunFiles(v, RunFilesEnd::RunEnded);
  c.Offer([](Offers& o) { o.back_to_start = true; });
  if (!errors.empty()) throw std::runtime_error(errors.front());
  v.RunState = State::Idle;
}

}  // namespace

void FactoryInstructions(RunContext& c) {
  c.Offer([](Offers& o) { o.go_on = true; });
  // A converter has a third jumper, for RS-232.
  c.display.Prompt(Flow::Factory, c.v.ConverterEdition ? OperatorPrompt::FitConverterJumpers : OperatorPrompt::FitJumpers);
  c.Serial1.SetBaudrate(19200);
  c.display.Status(StatusLine::FactoryTime, "Factory Upload will take about 19 seconds", Tone::Info);
}

bool PerformFactoryState(RunContext& c, State state) {
  switch (state) {
    case State::SendZeroByte: State544(c); return true;
    case State::AwaitChipId: State545(c); return true;
    case State::SendLoader1: State546(c); return true;
    case State::AwaitLoader1: State548(c); return true;
    case State::SendLoader2: State550(c); return true;
    case State::AwaitLoader2: State552(c); return true;
    case State::BootLines: State568(c); return true;
    case State::FactoryBaud38400: State571(c); return true;
    case State::FactoryFlushBeforeImage: State572(c); return true;
    case State::FactoryNameFiles: State573(c); return true;
    case State::FactoryFlushAfterImage: State574(c); return true;
    case State::FactoryConvertFlashCode: State575(c); return true;
    case State::FactoryBuildBlockFile: State576(c); return true;
    case State::FactoryComplete: State599(c); return true;
    default: return false;
  }
}

}  // namespace tvu
