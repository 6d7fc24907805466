#pragma once
// The fields of one record line that tell of a flash, read by a JSON library in whatever order and
// spelling (escapes, spaces) they come; every other field is passed over. The build picks the
// library: simdjson where the system has it (every Linux build), nlohmann-json elsewhere (the
// Windows cross build), which reads each line whole and is many times slower.
#include <memory>
#include <string_view>

namespace tvu {

// A field that is absent, null or no text is empty. The views hold until the next line is read.
struct FlashFields {
  std::string_view unit_serial;
  std::string_view input_sha256;
  std::string_view result;
  std::string_view kind;
  std::string_view started;
  std::string_view port;
};

// The field of `fields` that `key` (unescaped) names, or null.
std::string_view* FlashFieldFor(FlashFields& fields, std::string_view key);

class FlashFieldReader {
 public:
  FlashFieldReader();
  ~FlashFieldReader();
  // A copy reads with its own parser: nothing read before is kept.
  FlashFieldReader(const FlashFieldReader&);
  FlashFieldReader& operator=(const FlashFieldReader&);
  FlashFieldReader(FlashFieldReader&&) noexcept;
  FlashFieldReader& operator=(FlashFieldReader&&) noexcept;

  // False when the line is not one JSON object (cut, not JSON, or more after it).
  bool Read(std::string_view line, FlashFields& fields);

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace tvu
