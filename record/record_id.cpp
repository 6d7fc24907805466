#include "record/record_id.h"

#include <mutex>

#include "base/random_bytes.h"

namespace tvu {

std::string RecordIdText(std::uint64_t unix_ms, std::uint16_t sequence, const unsigned char (&random)[8]) {
  unsigned char b[16];
  for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(unix_ms >> (40 - 8 * i));
  b[6] = static_cast<unsigned char>(0x70 | ((sequence >> 8) & 0x0F));  // version 7
  b[7] = static_cast<unsigned char>(sequence & 0xFF);
  for (int i = 0; i < 8; ++i) b[8 + i] = random[i];
  b[8] = static_cast<unsigned char>(0x80 | (b[8] & 0x3F));  // the variant of RFC 9562
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kDigits[b[i] >> 4]);
    text.push_back(kDigits[b[i] & 0x0F]);
  }
  return text;
}

std::string NewRecordId(std::chrono::system_clock::time_point now) {
  // The station records several ports' units in one process: the last id's time and sequence
  // keep the next one after it.
  static std::mutex mutex;
  static std::uint64_t last_ms = 0;
  static std::uint16_t sequence = 0;
  unsigned char random[10];
  RandomBytes(random, sizeof random);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::uint64_t unix_ms = ms > 0 ? static_cast<std::uint64_t>(ms) & 0xFFFFFFFFFFFFull : 0;
  std::uint16_t seq = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (unix_ms > last_ms) {
      // A new millisecond starts its sequence at a random point in its lower half, leaving room
      // to count up.
      sequence = static_cast<std::uint16_t>((random[8] << 8 | random[9]) & 0x07FF);
    } else if (sequence < 0x0FFF) {
      unix_ms = last_ms;
      ++sequence;
    } else {  // the sequence is used up: the id borrows the next millisecond
      unix_ms = last_ms + 1;
      sequence = 0;
    }
    last_ms = unix_ms;
    seq = sequence;
  }
  unsigned char tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = random[i];
  return RecordIdText(unix_ms, seq, tail);
}

}  // namespace tvu
