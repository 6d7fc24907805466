#pragma once
// What the run's states mean to those who follow a run: which part of the work a state belongs
// to, and what it means for the unit's flash. Front ends ask these questions; they never
// compare state numbers.
#include <cstdint>

#include "session/run_state.h"

namespace tvu {

enum class Phase : std::uint8_t {
  Idle,              // no run
  OpeningPort,       // the port is opened and its result reported
  Preparing,         // the input is checked and converted; the block count is shown
  WaitingForUnit,    // "U" until the unit's boot block answers "READY"
  Erasing,           // "GO" and the erase lines
  Transferring,      // the block dialogue, a block sent again
  Closing,           // "UPLOAD DONE" / "THANK YOU"
  Querying,          // the unit restarts and is asked for its software and flash checksum
  Ending,            // the completion, halt or time-out report
  FactoryBootstrap,  // the jumper instructions, the chip's loader, the boot block lines
  FactoryImage,      // the flash code image converted for the factory upload
  FactoryEnding,     // the factory completion
};

Phase PhaseOf(State s);

// From "GO" until "THANK YOU": the unit's flash is being erased or written.
bool WritesFlash(State s);
// The bootstrap loader is at work on a blank board (it has no working firmware meanwhile).
bool InBootstrap(State s);
// The states that build the run's image and block file from the input.
bool IsConversionState(State s);
// The screen says "DO NOT INTERRUPT UPLOAD": from the handshake until the unit has thanked for
// the last block, and all through the factory bootstrap.
bool UploadUnderway(State s);
// No input has been taken yet: the port is being opened or its report is shown.
bool BeforeInput(State s);

}  // namespace tvu
