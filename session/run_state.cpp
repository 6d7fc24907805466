/*
 * Turns a run state into text for people to read. The stream operator writes the state's number
 * and then asks StateName for the word to put behind it, so the name table lives in one place.
 * Neither function keeps anything between calls. A state added to the enum needs its own case
 * here, or it prints as a bare number.
 */
#include "session/run_state.h"

#include <ostream>

namespace tvu {

std::string_view StateName(State s) {
  // There is no default case on purpose of coverage: compilers that check enum switches can then
  // report an enumerator left out. The returned views point at string literals, so they stay valid
  // for the whole program.
  switch (s) {
    case State::Idle: return "Idle";
    case State::OpenPort: return "OpenPort";
    case State::AwaitPortOpen: return "AwaitPortOpen";
    case State::FactoryPortFailed: return "FactoryPortFailed";
    case State::PortReport: return "PortReport";
    case State::ReadyToUpload: return "ReadyToUpload";
    case State::NoSuchFile: return "NoSuchFile";
    case State::UnknownExtension: return "UnknownExtension";
    case State::FillImage: return "FillImage";
    case State::ConvertHex: return "ConvertHex";
    case State::CreateBlockFile: return "CreateBlockFile";
    case State::BuildBlockFile: return "BuildBlockFile";
    case State::SendU: return "SendU";
    case State::AwaitReady: return "AwaitReady";
    case State::SendGo: return "SendGo";
    case State::AwaitErasing: return "AwaitErasing";
    case State::CheckErasing: return "CheckErasing";
    case State::AwaitEraseLine: return "AwaitEraseLine";
    case State::JudgeEraseLine: return "JudgeEraseLine";
    case State::AwaitEraseErrorLine: return "AwaitEraseErrorLine";
    case State::ShowEraseErrorLine: return "ShowEraseErrorLine";
    case State::PrepareBlocks: return "PrepareBlocks";
    case State::BlockDialogue: return "BlockDialogue";
    case State::SendUploadDone: return "SendUploadDone";
    case State::AwaitThankYou: return "AwaitThankYou";
    case State::EndBlocks: return "EndBlocks";
    case State::ResendBlock: return "ResendBlock";
    case State::AwaitReboot: return "AwaitReboot";
    case State::SendVersionQuery: return "SendVersionQuery";
    case State::AwaitVersion: return "AwaitVersion";
    case State::SendChecksumQuery: return "SendChecksumQuery";
    case State::AwaitChecksum: return "AwaitChecksum";
    case State::CompareChecksums: return "CompareChecksums";
    case State::Complete: return "Complete";
    case State::Halted: return "Halted";
    case State::TimedOut: return "TimedOut";
    case State::FactoryInstructions: return "FactoryInstructions";
    case State::SendZeroByte: return "SendZeroByte";
    case State::AwaitChipId: return "AwaitChipId";
    case State::SendLoader1: return "SendLoader1";
    case State::AwaitLoader1: return "AwaitLoader1";
    case State::SendLoader2: return "SendLoader2";
    case State::AwaitLoader2: return "AwaitLoader2";
    case State::BootLines: return "BootLines";
    case State::FactoryBaud38400: return "FactoryBaud38400";
    case State::FactoryFlushBeforeImage: return "FactoryFlushBeforeImage";
    case State::FactoryNameFiles: return "FactoryNameFiles";
    case State::FactoryFlushAfterImage: return "FactoryFlushAfterImage";
    case State::FactoryConvertFlashCode: return "FactoryConvertFlashCode";
    case State::FactoryBuildBlockFile: return "FactoryBuildBlockFile";
    case State::FactoryComplete: return "FactoryComplete";
  }
  // Reached by a value that matches no enumerator, which a cast from a plain integer can produce,
  // such as static_cast<State>(100).
  return {};
}

std::ostream& operator<<(std::ostream& out, State s) {
  // A scoped enum does not convert to int by itself, hence StateNumber. The number follows the
  // stream's current base and width settings.
  out << StateNumber(s);
  const std::string_view name = StateName(s);
  // Without this test a value with no name, such as 100, would print as "100 ()" and not as "100".
  if (!name.empty()) out << " (" << name << ")";
  return out;
}

}  // namespace tvu
