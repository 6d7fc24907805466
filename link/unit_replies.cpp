#include "link/unit_replies.h"

#include <optional>

namespace tvu {
namespace {

// Four hexadecimal digits, in either case; anything else is no checksum.
std::optional<unsigned> FourHexDigits(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  unsigned value = 0;
  for (const char ch : text) {
    unsigned digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<unsigned>(ch - '0');
    } else if (ch >= 'A' && ch <= 'F') {
      digit = static_cast<unsigned>(ch - 'A' + 10);
    } else if (ch >= 'a' && ch <= 'f') {
      digit = static_cast<unsigned>(ch - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::string ReplyValue(std::string_view reply, std::string_view name) {
  const std::size_t at = reply.find(name);
  if (at == std::string_view::npos) return {};
  std::string value(reply.substr(at + name.size()));
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
  return value;
}

std::string UnitChecksumInReply(std::string_view reply) {
  const std::size_t found = reply.find("Main");
  const std::size_t p = found == std::string_view::npos ? 0 : found + 1;  // 1-based, 0 when absent
  // The four characters from position p + 5 (1-based), i.e. just behind "Main:".
  const std::size_t from = p + 4;
  return from < reply.size() ? std::string(reply.substr(from, 4)) : std::string();
}

bool SameChecksum(std::string_view unit, std::string_view file) {
  const std::optional<unsigned> a = FourHexDigits(unit), b = FourHexDigits(file);
  return a && b && *a == *b;
}

}  // namespace tvu
