// The C161's on-chip bootstrap loader, Loader 1, Loader 2 and the boot block records.
#include <numeric>
#include <string>

#include "sim/virtual_unit.h"

namespace tvu::sim {
namespace {

// Plays the chip's side of the factory bootstrap, one received byte at a time. LoaderByte sorts
// each byte by phase: it waits for the zero byte, fills a loader buffer up to its fixed size, or
// extends the current record. LoaderComplete judges a full loader and moves to the next phase, and
// TakeRecord answers records and builds the boot block image until the end record starts the boot
// block. A rejected loader or unknown record type ends in the hung phase, where further bytes are
// ignored.
constexpr std::size_t kLoader1Size = 32;
constexpr std::size_t kLoader2Size = 172;
constexpr std::uint8_t kLoader1Ack = 0x22;
constexpr std::uint8_t kLoader2Ack = 0x55;
constexpr std::uint8_t kNotAnIdent = 0xA5;

constexpr std::uint8_t kRecordData = 0x00;
constexpr std::uint8_t kRecordEnd = 0x01;
constexpr std::uint8_t kRecordUpper = 0x04;

std::string Hex2(std::uint8_t b) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 0xF]};
}

// A wrong answer that still reaches the program's text (a zero byte would not).
std::uint8_t WrongAnswer(std::uint8_t right) {
  // 0xFF wraps to 0x00 and is turned into 0x01, which still differs from the right answer.
  const auto wrong = static_cast<std::uint8_t>(right + 1);
  return wrong == 0 ? std::uint8_t{1} : wrong;
}

}  // namespace

void VirtualUnit::LoaderByte(std::uint8_t value, bool garbled) {
  switch (phase_) {
    case Phase::BootstrapLoader:
      // Any other byte leaves the chip waiting, so the program can try again.
      if (garbled || value != 0x00) return;
      if (options_.silent_chip) {
        Event("zero byte received; the chip stays silent");
        return;
      }
      Event("zero byte received: identification " +
            Hex2(options_.wrong_ident ? kNotAnIdent : options_.ident_byte));
      SendByte(options_.wrong_ident ? kNotAnIdent : options_.ident_byte);
      loader_bytes_.clear();
      loader_garbled_ = false;
      SetPhase(Phase::Loader1, unit_baud_);
      return;

    case Phase::Loader1:
    case Phase::Loader2: {
      loader_bytes_.push_back(value);
      // One garbled byte spoils the whole loader, even when no expected code is set and the
      // content goes unchecked.
      loader_garbled_ = loader_garbled_ || garbled;
      const std::size_t size = phase_ == Phase::Loader1 ? kLoader1Size : kLoader2Size;
      if (loader_bytes_.size() == size) LoaderComplete(phase_ == Phase::Loader1 ? 1 : 2);
      return;
    }

    case Phase::BootLines:
      // No garbled flag is kept here: noise has its high bit set, so as a type byte it hangs the
      // chip, and later in a record it changes the sum.
      record_.push_back(value);
      TakeRecord();
      return;

    default:
      return;
  }
}

void VirtualUnit::LoaderComplete(int which) {
  const std::vector<std::uint8_t>& expected = which == 1 ? options_.loader1 : options_.loader2;
  const bool runs = !loader_garbled_ && (expected.empty() || expected == loader_bytes_);
  loader_bytes_.clear();
  loader_garbled_ = false;
  if (!runs) {
    Event("Loader " + std::to_string(which) + " is not the right code: the chip hangs");
    SetPhase(Phase::Hung, unit_baud_);
    return;
  }
  const std::uint8_t ack = which == 1 ? kLoader1Ack : kLoader2Ack;
  // Only the byte sent changes; the phase still advances as after a right answer.
  const bool wrong = options_.wrong_loader_answer == which;
  Event("Loader " + std::to_string(which) + " runs: acknowledges " +
        Hex2(wrong ? WrongAnswer(ack) : ack));
  SendByte(wrong ? WrongAnswer(ack) : ack);
  if (which == 1) {
    SetPhase(Phase::Loader2, unit_baud_);
  } else {
    record_.clear();
    boot_image_.clear();  // a new boot block replaces the old one
    upper_address_ = 0;
    bad_answers_given_ = 0;
    SetPhase(Phase::BootLines, unit_baud_);
  }
}

void VirtualUnit::TakeRecord() {
  const std::uint8_t type = record_[0];
  std::size_t size = 0;
  switch (type) {
    // The length is known only once the count byte is in: a count of 0x10 makes a record of 20
    // bytes.
    case kRecordData: size = record_.size() < 2 ? 2 : 4 + std::size_t{record_[1]}; break;
    case kRecordUpper: size = 2; break;
    case kRecordEnd: size = 1; break;
    default:
      Event("record type " + Hex2(type) + " unknown to Loader 2: the chip hangs");
      SetPhase(Phase::Hung, unit_baud_);
      return;
  }
  if (record_.size() < size) return;

  std::vector<std::uint8_t> record;
  // Emptying the buffer here lets the next byte start a new record whichever way this one ends.
  record.swap(record_);
  if (type == kRecordEnd) {
    Event("end record after " + std::to_string(stats_.boot_lines_accepted) + " lines, " +
          std::to_string(boot_image_.size()) + " boot block bytes: starting the boot block");
    StartBootBlock();
    return;
  }

  // Upper-address records count as lines too, and a wrongly answered line keeps its number for the
  // resend.
  const int line = stats_.boot_lines_accepted + 1;
  if (line == options_.never_answer_line) {
    Event("boot block line " + std::to_string(line) + " never answered: the loader hangs");
    SetPhase(Phase::Hung, unit_baud_);
    return;
  }
  const unsigned sum = std::accumulate(record.begin(), record.end(), 0u);
  // The record 0x04 0x01 sums to 0x05 and is answered 0xFB; the outer mask turns 0x100 into 0 when
  // the low byte of the sum is zero.
  const auto answer = static_cast<std::uint8_t>((0x100u - (sum & 0xFFu)) & 0xFFu);
  if (line == options_.bad_line_answer_line && bad_answers_given_ < options_.bad_line_answer_times) {
    ++bad_answers_given_;
    ++stats_.bad_line_answers;
    Event("boot block line " + std::to_string(line) + " answered wrongly (" +
          std::to_string(bad_answers_given_) + ")");
    SendByte(WrongAnswer(answer));
    return;  // taken as damaged: nothing is stored
  }
  if (type == kRecordUpper) {
    upper_address_ = record[1];
  } else {
    // The upper byte holds until another upper record replaces it: upper 0x01 with address bytes
    // 0x20 0x00 gives 0x012000.
    const std::uint32_t base = (std::uint32_t{upper_address_} << 16) |
                               (std::uint32_t{record[2]} << 8) | record[3];
    for (std::size_t i = 4; i < record.size(); ++i) {
      boot_image_[base + static_cast<std::uint32_t>(i - 4)] = record[i];
    }
  }
  ++stats_.boot_lines_accepted;
  bad_answers_given_ = 0;
  SendByte(answer);
}

}  // namespace tvu::sim
