#pragma once
// Every record has an id of its own, so that a record copied between files or sent to a server
// twice is matched exactly once. The id is a UUID of version 7: 48 bits of Unix time in
// milliseconds, then a sequence and random bits; as lower-case text, later ids sort after
// earlier ones.
#include <chrono>
#include <cstdint>
#include <string>

namespace tvu {

// A new id for a record made at `now`. Within one process each id sorts after the one before,
// also for ids of one millisecond and when the clock steps back.
std::string NewRecordId(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The id's text from its parts: the milliseconds (48 bits), the sequence (12 bits) and eight
// random bytes (their first two bits give way to the variant).
std::string RecordIdText(std::uint64_t unix_ms, std::uint16_t sequence, const unsigned char (&random)[8]);

}  // namespace tvu
