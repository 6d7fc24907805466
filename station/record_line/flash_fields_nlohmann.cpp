// The fields read by nlohmann-json, for a build without simdjson: each line parsed whole into a
// document, which the views point into until the next line.
#include <nlohmann/json.hpp>

#include "station/record_line/flash_fields.h"

namespace tvu {

struct FlashFieldReader::Parser {
  nlohmann::json line;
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
  nlohmann::json& j = parser_->line;
  j = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
  if (!j.is_object()) return false;
  for (const auto& [key, value] : j.items()) {
    std::string_view* into = FlashFieldFor(fields, key);
    if (into != nullptr) *into = value.is_string() ? std::string_view(value.get_ref<const std::string&>()) : std::string_view();
  }
  return true;
}

}  // namespace tvu
