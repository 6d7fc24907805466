#pragma once
// How a run ended, as data. The engine sets it where it tells the display the end; the command
// line's exit status, the simulation harness, records and the station read it, never a caption.
#include <cstdint>
#include <string>
#include <string_view>

#include "session/run_state.h"
#include "session/waits.h"

namespace tvu {

enum class RunEnd : std::uint8_t {
  None,               // no run has ended yet (or one is under way)
  Completed,          // the upload completed; no checksum query (fewer than 2000 blocks, factory run)
  ChecksumsMatch,     // the unit's flash checksum equals the file's
  ChecksumsDifferent, // the unit answered with another checksum
  UploadFailed,       // the boot block said "FAILED"
  Halted,             // the upload was halted (after "FAILED", or by the operator)
  TimedOut,           // a wait ran out; RunOutcome::waited_for says which
  UnexpectedResponse, // the unit answered something the state did not expect
  PortNotOpened,      // the port did not open
  PortLost,           // the device went away during the run (adapter unplugged, line closed)
  Refused,            // the input was refused before anything was sent
  Interrupted,        // the operator stopped the program during the run
  Error,              // a file or other error ended the run
};

// True for the ends that mean the unit now holds the file's firmware.
inline bool IsSuccess(RunEnd end) { return end == RunEnd::Completed || end == RunEnd::ChecksumsMatch; }
// The stable lower-case name of an end, in the words users see in records and summaries
// ("checksums-match", "timeout", "port-not-open", "stopped", ...).
std::string_view RunEndName(RunEnd end);
// The record's one word for how a run ended: "success" for both successful ends (whether the
// unit's checksum was compared is the record's "verified"), else the end's name.
std::string_view ResultWord(RunEnd end);

struct RunOutcome {
  RunEnd end = RunEnd::None;
  State state = State::Idle;       // the state that ended the run
  Wait waited_for = Wait::None;    // for TimedOut: what the run was waiting for
  std::string waiting_for;         // the same as the record says it
  std::string message;             // the failure text shown to the operator (empty on success)
  std::string file_checksum;       // four hex digits from the block file's trailer, when read
  std::string unit_checksum;       // four hex digits from the unit's "FCS" reply, when asked
  std::string unit_software;       // the unit's "SWR=" reply, when asked
  std::int32_t blocks_total = 0;
  std::int32_t blocks_sent = 0;    // distinct blocks sent (BlockNumber at the end)
  std::int32_t resends = 0;        // blocks sent again ("RESEND BLOCK" or no answer)
  std::int32_t erase_errors = 0;   // "ERASE ERROR" lines during the erase
  std::int32_t reconnects = 0;     // times the line was lost in the block transfer and came back
  double start_time = 0;           // time of day as a fraction of a day (the run clock)
  double end_time = 0;

  bool ended() const { return end != RunEnd::None; }
  bool succeeded() const { return IsSuccess(end); }
};

}  // namespace tvu
