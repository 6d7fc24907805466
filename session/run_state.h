#pragma once
// The run's states. The numbers are the ones the capture log writes with "[pn]" on every tick,
// so they are part of what the program shows and must not change.
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace tvu {

enum class State : std::int16_t {
  Idle = 0,
  // Opening the port.
  OpenPort = 5,
  AwaitPortOpen = 6,
  FactoryPortFailed = 9,
  PortReport = 10,
  // The input file.
  ReadyToUpload = 42,
  NoSuchFile = 101,
  UnknownExtension = 102,
  FillImage = 104,
  ConvertHex = 112,
  CreateBlockFile = 123,
  BuildBlockFile = 124,
  // The boot block dialogue.
  SendU = 44,
  AwaitReady = 45,
  SendGo = 54,
  AwaitErasing = 55,
  CheckErasing = 56,
  AwaitEraseLine = 57,
  JudgeEraseLine = 58,
  AwaitEraseErrorLine = 59,
  ShowEraseErrorLine = 60,
  PrepareBlocks = 66,
  BlockDialogue = 67,
  SendUploadDone = 73,
  AwaitThankYou = 74,
  EndBlocks = 75,
  ResendBlock = 999,
  // After the upload: the unit restarts and is asked for its checksum.
  AwaitReboot = 76,
  SendVersionQuery = 77,
  AwaitVersion = 78,
  SendChecksumQuery = 79,
  AwaitChecksum = 80,
  CompareChecksums = 81,
  Complete = 82,
  Halted = 83,
  TimedOut = 99,
  // The factory bootstrap.
  FactoryInstructions = 541,
  SendZeroByte = 544,
  AwaitChipId = 545,
  SendLoader1 = 546,
  AwaitLoader1 = 548,
  SendLoader2 = 550,
  AwaitLoader2 = 552,
  BootLines = 568,
  FactoryBaud38400 = 571,
  FactoryFlushBeforeImage = 572,
  FactoryNameFiles = 573,
  FactoryFlushAfterImage = 574,
  FactoryConvertFlashCode = 575,
  FactoryBuildBlockFile = 576,
  FactoryComplete = 599,
};

// The number the capture log writes for a state.
constexpr int StateNumber(State s) { return static_cast<int>(s); }

// The state's name ("BlockDialogue"), or empty for a number that is no state.
std::string_view StateName(State s);
// For test output: "67 (BlockDialogue)".
std::ostream& operator<<(std::ostream& out, State s);

}  // namespace tvu
