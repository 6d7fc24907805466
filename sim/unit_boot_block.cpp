// The boot block: "U"/"READY" handshake, "GO" and the flash erase, the block transfer and
// "UPLOAD DONE"/"THANK YOU".
#include <algorithm>
#include <string>

#include "sim/unit_block.h"
#include "sim/virtual_unit.h"

namespace tvu::sim {
namespace {

// Plays the unit's side of the upload dialogue as a state machine held in step_. BootBlockByte
// takes the line's bytes one at a time and, once the flash is erased, gathers them in frame_,
// handing full blocks to TakeBlock and text lines to BootBlockCommand. Whatever needs time
// (erasing, writing, waiting for a quiet line) is scheduled and comes back through BootBlockTimer.
// Requests for a block pass through AskForBlock, which notes when they finish, so that BlockBegins
// can tell whether the next block waited for its request. StartBootBlock must run before the first
// byte.
bool IsAutobaudSpeed(std::uint32_t baud) { return baud == 38400 || baud == 57600; }

constexpr std::size_t kCommandMax = 64;

// Received bytes for the event log: anything unprintable as '.'.
std::string Printable(const std::uint8_t* bytes, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.');
  }
  return text;
}

}  // namespace

// Speed 0 makes ProcessInput hand over bytes ungarbled with the sender's speed until a "U" fixes
// it. The once-only flags corrupt_done_ and drop_done_ are not reset here, although the answer
// count restarts.
void VirtualUnit::StartBootBlock() {
  SetPhase(Phase::BootBlock, 0);
  step_ = BootStep::AwaitU;
  frame_.clear();
  command_.clear();
  block_answers_ = 0;
  // Negative means that no request is open; BlockBegins relies on this.
  request_done_ = -1;
  block_arrivals_.clear();  // one record per start of the boot block, so a long session stays small
}

void VirtualUnit::BootBlockByte(std::uint8_t value, bool garbled, std::uint32_t baud) {
  switch (step_) {
    case BootStep::AwaitU:
      if (value == 'U' && IsAutobaudSpeed(baud)) {
        ++stats_.u_received;
        // Must precede Send, which times and tags each byte with this speed.
        unit_baud_ = baud;
        Event("autobaud on \"U\" at " + std::to_string(baud) + " baud: READY");
        Send("READY\r");
        step_ = BootStep::AwaitGo;
      } else {
        ++stats_.garbled_bytes_in;  // no speed it can lock on to
      }
      return;

    case BootStep::AwaitGo:
      // Only a leading "U" is skipped; once a command has begun, it counts as an ordinary
      // character.
      if (value == 'U' && command_.empty()) {
        ++stats_.u_received;  // the program's "U" sent before it saw "READY"
        return;
      }
      if (value != '\r') {
        command_.push_back(static_cast<char>(value));
        if (command_.size() > kCommandMax) command_.clear();
        return;
      }
      if (command_ == "GO") {
        ++stats_.erases;
        Event("GO: erasing the flash");
        Send("ERASING...\r");
        step_ = BootStep::Erasing;
        // A failed sector is reported once its erase has run its whole time, and the erase goes
        // on: each error costs one more erase time, as on the unit, never a burst of lines.
        const int errors = std::max(0, options_.erase_errors);
        for (int k = 1; k <= errors; ++k) {
          // All delays count from now: with erase_ms 300 and two errors, the errors come at 300
          // and 600 ms and completion at 900 ms.
          Schedule(TimerKind::EraseError, options_.erase_ms * k, k);
        }
        Schedule(TimerKind::EraseComplete, options_.erase_ms * (errors + 1));
      } else {
        Event("unknown command before GO: INVALID START");
        Send("INVALID START\r");
      }
      command_.clear();
      return;

    case BootStep::Erasing:
    case BootStep::Finished:
      return;  // nobody listens to the line now

    case BootStep::Writing:
      // These bytes never enter frame_, so the next frame starts with the first byte after the
      // write ends.
      ++stats_.bytes_while_writing;  // the boot block is busy programming the flash
      return;

    case BootStep::Draining:
      // Leftovers of a damaged block: wait until the line is quiet before asking again.
      Cancel(TimerKind::FrameGap);
      Schedule(TimerKind::FrameGap, options_.frame_gap_ms);
      return;

    case BootStep::TakingBlocks:
      break;
  }

  // The first byte settles how the whole frame is read. A block may hold '\r' among its data, so
  // it ends by length alone, while a text line ends at '\r'. A garbled first byte is never taken
  // as the start of a block.
  if (frame_.empty()) {
    frame_is_block_ = !garbled && IsBlockHexDigit(value);
    if (frame_is_block_) BlockBegins(baud);
  }
  frame_.push_back(value);
  Cancel(TimerKind::FrameGap);
  if (frame_is_block_) {
    if (frame_.size() == kBlockSize) {
      TakeBlock();
    } else {
      Schedule(TimerKind::FrameGap, options_.frame_gap_ms);
    }
    return;
  }
  if (value == '\r') {
    const std::string line(frame_.begin(), frame_.end() - 1);
    frame_.clear();
    BootBlockCommand(line);
  } else if (frame_.size() > kBlockSize) {
    frame_.clear();
    Event("a line too long for a command: RESEND BLOCK when the line is quiet");
    Drain();
  } else {
    Schedule(TimerKind::FrameGap, options_.frame_gap_ms);
  }
}

void VirtualUnit::BootBlockCommand(const std::string& line) {
  if (line == "UPLOAD DONE") {
    ++stats_.uploads_done;
    Event("UPLOAD DONE after " + std::to_string(stats_.blocks_accepted) +
          " blocks accepted; flash checksum " + Hex4(FlashChecksum()) + "; THANK YOU");
    Send("THANK YOU\r");
    // The line is already queued at the old speed. In the Restarting phase ProcessInput ignores
    // input until the Restart timer starts the application.
    step_ = BootStep::Finished;
    SetPhase(Phase::Restarting, unit_baud_);
    Schedule(TimerKind::Restart, options_.restart_ms);
    return;
  }
  Event("unknown command during the transfer: INVALID START");
  Send("INVALID START\r");
}

void VirtualUnit::BootBlockTimer(const Timer& timer) {
  switch (timer.kind) {
    case TimerKind::EraseError:
      Event("erase error " + std::to_string(timer.arg));
      Send("ERASE ERROR: 0080\r");
      // The index grows by 64 per error: 64 for the first, 128 for the second.
      Send("BLOCK BASE INDEX: " + std::to_string(timer.arg * 64) + "\r");
      return;
    case TimerKind::EraseComplete:
      std::fill(flash_.begin(), flash_.end(), std::uint8_t{0xFF});
      Event("erase complete: SEND BLOCK");
      Send("ERASE COMPLETE\r");
      // Sent directly rather than through AnswerBlock, so answer 1 is the one to the first block
      // and this request cannot be dropped.
      AskForBlock("SEND BLOCK\r");
      step_ = BootStep::TakingBlocks;
      return;
    case TimerKind::BlockWritten:
      step_ = BootStep::TakingBlocks;
      AnswerBlock("SEND BLOCK\r");
      return;
    case TimerKind::FrameGap:
      if (step_ == BootStep::Draining) {
        step_ = BootStep::TakingBlocks;
        ++stats_.resends_requested;
        AnswerBlock("RESEND BLOCK\r");
      } else if (step_ == BootStep::TakingBlocks && !frame_.empty()) {
        const bool was_block = frame_is_block_;
        const std::size_t got = frame_.size();
        frame_.clear();
        // An unfinished text line is discarded without an answer; only a cut-off block is asked
        // for again.
        if (was_block) {
          ++stats_.partial_blocks;
          ++stats_.resends_requested;
          Event("block stopped after " + std::to_string(got) + " bytes: RESEND BLOCK");
          AnswerBlock("RESEND BLOCK\r");
        }
      }
      return;
    // FireTimer handles this kind itself and does not pass it on.
    case TimerKind::Restart:
      return;
  }
}

void VirtualUnit::TakeBlock() {
  std::vector<std::uint8_t> block;
  // The swap also empties frame_, so the next byte opens a new frame on every path out of here.
  block.swap(frame_);
  const int n = ++stats_.blocks_received;
  if (options_.silent_from_block > 0 && n >= options_.silent_from_block) {
    if (n == options_.silent_from_block) Event("block " + std::to_string(n) + ": the unit hangs and answers nothing more");
    return;
  }

  // Chance comes last and draws a random number only when the other tests fail and its fraction is
  // positive, so reordering these would change the run a seed gives.
  const bool corrupt_this = (!corrupt_done_ && n == options_.corrupt_block_n) ||
                            (options_.corrupt_every > 0 && n % options_.corrupt_every == 0) ||
                            Chance(options_.corrupt_fraction);
  if (corrupt_this) {
    if (n == options_.corrupt_block_n) corrupt_done_ = true;
    // Any byte after the first: the damage changes the sum, so the checksum shows it.
    const std::size_t at = 1 + rng_() % (kBlockSize - 1);
    block[at] = static_cast<std::uint8_t>(block[at] ^ (1 + rng_() % 255));
    ++stats_.corrupted_blocks;
    Event("block " + std::to_string(n) + " damaged on the line");
  }
  if (n == options_.silent_at_block) {
    Event("block " + std::to_string(n) + ": the unit hangs and says nothing more until it is power-cycled");
    // ProcessInput drops all input in this phase, unlike silent_from_block, where blocks are still
    // received and counted.
    SetPhase(Phase::Hung, unit_baud_);
    return;
  }
  if (n == options_.fail_upload_at_block) {
    ++stats_.uploads_failed;
    Event("block " + std::to_string(n) + ": UPLOAD FAILED");
    Send("UPLOAD FAILED\r");
    return;
  }
  if (n == options_.unknown_line_at_block) {
    Event("block " + std::to_string(n) + ": answered with an unknown line");
    Send("LOW BATTERY\r");
    return;
  }
  // The address is checked before the checksum, so a block wrong in both counts only as a bad
  // address. Either way the request to resend waits in Drain.
  const auto address = BlockAddress(block.data());
  if (!address) {
    ++stats_.bad_addresses;
    Event("block " + std::to_string(n) + ": bad address \"" +
          Printable(block.data(), kBlockAddressChars) + "\"");
    Drain();
    return;
  }
  if (BlockSum(block.data()) != block[kBlockSize - 1]) {
    ++stats_.bad_checksums;
    Event("block " + std::to_string(n) + ": bad checksum");
    Drain();
    return;
  }
  // Programming flash can only clear bits.
  for (std::size_t i = 0; i < kBlockDataSize; ++i) {
    // BlockAddress has ensured that all 128 bytes fit. Writing the same block twice changes
    // nothing, but 0x0F over 0xF0 leaves 0x00.
    flash_[*address + i] &= block[kBlockAddressChars + i];
  }
  ++stats_.blocks_accepted;
  if (stats_.blocks_accepted % 500 == 0) {
    Event(std::to_string(stats_.blocks_accepted) + " blocks accepted");
  }
  if (options_.block_write_ms > 0) {
    step_ = BootStep::Writing;
    Schedule(TimerKind::BlockWritten, options_.block_write_ms);
    return;
  }
  AnswerBlock("SEND BLOCK\r");
}

// Starts the quiet period at once, so the resend request comes even if no further byte arrives.
void VirtualUnit::Drain() {
  step_ = BootStep::Draining;
  Cancel(TimerKind::FrameGap);
  Schedule(TimerKind::FrameGap, options_.frame_gap_ms);
}

// Counts dropped answers and resend requests too. A dropped answer opens no request, so a block
// that follows it is counted as unasked.
void VirtualUnit::AnswerBlock(std::string_view text) {
  const int n = ++block_answers_;
  const bool drop = (!drop_done_ && n == options_.drop_reply_n) || Chance(options_.drop_fraction);
  if (drop) {
    if (n == options_.drop_reply_n) drop_done_ = true;
    ++stats_.replies_dropped;
    Event("answer " + std::to_string(n) + " lost on the line");
    return;
  }
  AskForBlock(text);
}

void VirtualUnit::AskForBlock(std::string_view text) {
  Send(text);
  // For example, the 11 bytes of "SEND BLOCK\r" at 57600 baud take about 1.9 ms on an idle line.
  request_done_ = out_free_;  // the line's last byte is on the program's side then
}

void VirtualUnit::BlockBegins(std::uint32_t baud) {
  // The byte that starts the frame has just arrived; it began one byte time ago.
  const double began = now_ - ByteMs(baud);
  // (A tolerance for the rounding of the two sums that gave these times.)
  const bool asked = request_done_ >= 0 && began + 1e-6 >= request_done_;
  // Stored before the reset below, because each request covers one block only; an unasked block is
  // recorded with -1.
  block_arrivals_.push_back({began, request_done_});
  request_done_ = -1;
  if (!asked) {
    ++stats_.blocks_unasked;
    Event("block " + std::to_string(stats_.blocks_received + 1) + " began before the unit asked for it");
  }
}

// Fills the flash directly, without line traffic or block statistics, and starts the application.
// Blocks with a bad address or checksum are skipped, and a trailing piece is ignored: 300 bytes
// hold two blocks and 30 unused bytes. Returns the number written.
int VirtualUnit::RunFlashedWith(const std::vector<std::uint8_t>& blocks) {
  std::fill(flash_.begin(), flash_.end(), std::uint8_t{0xFF});
  int written = 0;
  for (std::size_t at = 0; at + kBlockSize <= blocks.size(); at += kBlockSize) {
    const std::uint8_t* block = blocks.data() + at;
    const auto address = BlockAddress(block);
    if (!address || BlockSum(block) != block[kBlockSize - 1]) continue;
    for (std::size_t i = 0; i < kBlockDataSize; ++i) flash_[*address + i] &= block[kBlockAddressChars + i];
    ++written;
  }
  Event("flashed earlier with " + std::to_string(written) + " blocks; flash checksum " + Hex4(FlashChecksum()));
  // Pending bytes and timers belong to the earlier phase and must not act on the application.
  in_.clear();
  timers_.clear();
  step_ = BootStep::Finished;
  SetPhase(Phase::Application, 9600);
  app_line_.clear();
  return written;
}

}  // namespace tvu::sim
