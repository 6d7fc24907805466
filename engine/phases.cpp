/*
 * Sorts each run state into one phase through a single switch, and answers the yes-or-no questions
 * about a run from that phase or from the state itself. Nothing is stored, so an answer depends on
 * the state passed in alone. Regrouping a state therefore also shifts the predicates built on its
 * phase, and callers such as the lost-line handling with them.
 */
#include "engine/phases.h"

namespace tvu {

// With no default label, a state missing from the switch falls through to Idle, and BeforeInput
// then holds for it. AwaitLineBack waits only in Transferring.
Phase PhaseOf(State s) {
  switch (s) {
    case State::Idle:
      return Phase::Idle;
    case State::OpenPort:
    case State::AwaitPortOpen:
    case State::FactoryPortFailed:
    case State::PortReport:
      return Phase::OpeningPort;
    case State::ReadyToUpload:
    case State::NoSuchFile:
    case State::UnknownExtension:
    case State::FillImage:
    case State::ConvertHex:
    case State::CreateBlockFile:
    case State::BuildBlockFile:
      return Phase::Preparing;
    case State::SendU:
    case State::AwaitReady:
      return Phase::WaitingForUnit;
    case State::SendGo:
    case State::AwaitErasing:
    case State::CheckErasing:
    case State::AwaitEraseLine:
    case State::JudgeEraseLine:
    case State::AwaitEraseErrorLine:
    case State::ShowEraseErrorLine:
      return Phase::Erasing;
    case State::PrepareBlocks:
    case State::BlockDialogue:
    case State::ResendBlock:
      return Phase::Transferring;
    case State::SendUploadDone:
    case State::AwaitThankYou:
    case State::EndBlocks:
      return Phase::Closing;
    case State::AwaitReboot:
    case State::SendVersionQuery:
    case State::AwaitVersion:
    case State::SendChecksumQuery:
    case State::AwaitChecksum:
    case State::CompareChecksums:
      return Phase::Querying;
    case State::Complete:
    case State::Halted:
    case State::TimedOut:
      return Phase::Ending;
    case State::FactoryInstructions:
    case State::SendZeroByte:
    case State::AwaitChipId:
    case State::SendLoader1:
    case State::AwaitLoader1:
    case State::SendLoader2:
    case State::AwaitLoader2:
    case State::BootLines:
      return Phase::FactoryBootstrap;
    case State::FactoryBaud38400:
    case State::FactoryFlushBeforeImage:
    case State::FactoryNameFiles:
    case State::FactoryFlushAfterImage:
    case State::FactoryConvertFlashCode:
    case State::FactoryBuildBlockFile:
      return Phase::FactoryImage;
    case State::FactoryComplete:
      return Phase::FactoryEnding;
  }
  // A number that is no state: nothing runs in it.
  return Phase::Idle;
}

// EndBlocks counts too, though it follows "THANK YOU"; StageOf tests for it before asking here.
bool WritesFlash(State s) {
  const Phase p = PhaseOf(s);
  return p == Phase::Erasing || p == Phase::Transferring || p == Phase::Closing;
}

// FactoryInstructions belongs to the bootstrap phase but is excluded here.
bool InBootstrap(State s) {
  return s != State::FactoryInstructions &&
         (PhaseOf(s) == Phase::FactoryBootstrap || PhaseOf(s) == Phase::FactoryImage);
}

// Narrower than Preparing: ReadyToUpload and the two refused-file states are left out, as are the
// factory conversions.
bool IsConversionState(State s) {
  return s == State::FillImage || s == State::ConvertHex || s == State::CreateBlockFile ||
         s == State::BuildBlockFile;
}

// AwaitReady counts although WritesFlash is false for it; AwaitReboot does not.
bool UploadUnderway(State s) {
  const Phase p = PhaseOf(s);
  return p == Phase::WaitingForUnit || WritesFlash(s) || InBootstrap(s);
}

// PrepareInputFile relies on this: a state still Idle after its switch means no branch took the
// file.
bool BeforeInput(State s) { return PhaseOf(s) == Phase::Idle || PhaseOf(s) == Phase::OpeningPort; }

}  // namespace tvu
