#pragma once
// The run variables: the shared state of the window, the engine and the conversion and link
// routines. One object, owned by the form, so several runs can exist side by side.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_file.h"
#include "base/image_fill.h"
#include "base/image_memory.h"
#include "base/path_text.h"
#include "base/short_text.h"
#include "base/text_reader.h"
#include "session/run_events.h"
#include "session/run_outcome.h"
#include "session/run_state.h"
#include "session/waits.h"

namespace tvu {

// The window's timer fires every 50 ms: limits are counted in ticks.
inline constexpr int kTicksPerSecond = 20;

struct RunVars {
  // Run control.
  State RunState = State::Idle;
  bool MainUpload = false;
  std::uint16_t UploadBaud = 0;
  double StartTime = 0;
  std::int16_t HelpTopic = 0;
  bool ConverterEdition = false;

  // Tick counters. BlockNumber and BlockTotal are wider than the old 16 bits: a full 4 MiB image
  // has 32,768 blocks.
  std::int16_t PortOpenTicks = 0;
  std::int16_t ReplyWaitTicks = 0;
  std::int16_t ReplyTimeoutTicks = 0;
  std::int16_t TryCount = 0;
  std::int32_t BlockNumber = 0;
  std::int32_t BlockTotal = 0;
  std::int16_t RebootTicks = 0;
  std::int16_t BadLineReplies = 0;
  std::int16_t LineNumber = 0;
  std::int16_t MemoLineIndex = 0;

  // Texts and characters.
  ShortText RxText;
  ShortText LastReply;
  ShortText FileChecksum;
  ShortText UnitChecksum;
  ShortText LoaderText;
  std::uint8_t LineCheckChar = 0;
  // What the current wait is for (its text in the time-out report).
  Wait WaitingFor = Wait::None;
  bool HexEndSeen = false;
  bool HexEof = false;
  std::uint16_t SegmentBase = 0;
  std::uint16_t LinearBase = 0;

  // Files and names.
  // File names are kept whole: a path is never cut.
  PathText InputFileName;
  PathText FileBaseName;
  ShortText FileExt;
  PathText BinFileName;
  PathText BlockFileName;
  std::string DataDir;        // ends in the directory separator
  // Where the converted .BIN and .TVU go, ending in the separator; empty: beside the input.
  std::string OutputDir;
  TextReader HexTextFile;
  ByteFile BinFile;
  ByteFile BlockFile;

  // Buffers.
  std::array<std::uint8_t, 135> BlockBuffer{};
  std::uint8_t& BlockSum() { return BlockBuffer[134]; }
  std::array<std::uint8_t, 128> RecordBuffer{};
  std::int32_t RecordCount = 0;
  // The image that BinFile holds, kept in memory from CreateEmptyImage (or the first read of a
  // .bin input) until BuildBlockFile, so a conversion reads and writes the 4 MiB only once.
  // Empty when BinFile is the only copy.
  ImageBytes ImageBuffer;
  ImageFill ImageFilled;  // which pages of ImageBuffer are in memory (the rest is erased)

  // How the last run ended (RunEnd::None while one is under way); the counts and checksums
  // fill in as the run goes.
  RunOutcome Outcome;
  // The block transfer's watch for the run limits: when (the clock's steady seconds) the unit was
  // last heard from, and how often the current block has been sent again in a row.
  bool HeardFromUnit = false;
  double LastHeardAt = 0;
  std::int32_t ResendsInARow = 0;
  // Why state 999 sends the current block again.
  ResendReason ResendWhy = ResendReason::NoAnswer;
  // The wait for a line lost in the block transfer to come back: under way, since when (steady
  // seconds), and the last whole second of it told.
  bool AwaitingLine = false;
  double LineLostAt = 0;
  double LineTriedAt = 0;  // the last attempt to open it again
  std::int32_t LineWaitSecondsTold = -1;
  // Once it is back, the wait for a quiet line before anything is sent: under way, since when it
  // began and since when nothing new arrived.
  bool AwaitingQuiet = false;
  double QuietWaitFrom = 0;
  double QuietSince = 0;
};

}  // namespace tvu
