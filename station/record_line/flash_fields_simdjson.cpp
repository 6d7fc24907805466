// The fields read by simdjson's On-Demand parser: one parser for every line (its buffers are made
// once), each field's key unescaped and compared, only the six values wanted unescaped, the rest
// skipped over.
#include <cstring>
#include <string>

#include <simdjson.h>

#include "station/record_line/flash_fields.h"

namespace tvu {

struct FlashFieldReader::Parser {
  simdjson::ondemand::parser parser;
  // The line and the padding after it that the parser may read past a document's end: a line
  // handed in as a view may end where its buffer ends.
  std::string padded;
};

FlashFieldReader::FlashFieldReader() : parser_(std::make_unique<Parser>()) {}
FlashFieldReader::~FlashFieldReader() = default;
FlashFieldReader::FlashFieldReader(const FlashFieldReader&) : parser_(std::make_unique<Parser>()) {}
FlashFieldReader& FlashFieldReader::operator=(const FlashFieldReader&) { return *this; }
FlashFieldReader::FlashFieldReader(FlashFieldReader&&) noexcept = default;
FlashFieldReader& FlashFieldReader::operator=(FlashFieldReader&&) noexcept = default;

bool FlashFieldReader::Read(std::string_view line, FlashFields& fields) {
  fields = {};
  if (!parser_) parser_ = std::make_unique<Parser>();
  std::string& padded = parser_->padded;
  if (padded.size() < line.size() + simdjson::SIMDJSON_PADDING) padded.resize(line.size() + simdjson::SIMDJSON_PADDING);
  if (!line.empty()) std::memcpy(padded.data(), line.data(), line.size());

  simdjson::ondemand::document doc;
  if (parser_->parser.iterate(padded.data(), line.size(), padded.size()).get(doc) != simdjson::SUCCESS) return false;
  simdjson::ondemand::object object;
  if (doc.get_object().get(object) != simdjson::SUCCESS) return false;
  for (auto field : object) {
    std::string_view key;
    // An error is final: the parser cannot go on from it.
    if (field.unescaped_key().get(key) != simdjson::SUCCESS) return false;
    std::string_view* into = FlashFieldFor(fields, key);
    if (into == nullptr) continue;  // the value is skipped, unread
    simdjson::ondemand::value value;
    if (field.value().get(value) != simdjson::SUCCESS) return false;
    std::string_view text;
    const simdjson::error_code error = value.get_string().get(text);
    if (error == simdjson::SUCCESS) {
      *into = text;
    } else if (error == simdjson::INCORRECT_TYPE) {
      *into = {};  // null, a number, ...: no text (and skipped as the loop goes on)
    } else {
      return false;
    }
  }
  // Nothing may follow the object on its line: past its end there is no place to be.
  return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

}  // namespace tvu
