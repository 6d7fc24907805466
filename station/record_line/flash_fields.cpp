/*
 * Maps a record key to the slot a reader fills, by exact, case-sensitive comparison; null tells
 * the reader to pass the field over.
 */
#include "station/record_line/flash_fields.h"

namespace tvu {

std::string_view* FlashFieldFor(FlashFields& fields, std::string_view key) {
  if (key == "unit_serial") return &fields.unit_serial;
  if (key == "input_sha256") return &fields.input_sha256;
  if (key == "result") return &fields.result;
  if (key == "kind") return &fields.kind;
  if (key == "started") return &fields.started;
  if (key == "port") return &fields.port;
  return nullptr;
}

}  // namespace tvu
