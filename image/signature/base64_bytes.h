#pragma once
// Base64 text to bytes, with libgpg-error's decoder: minisign's keys and signatures are base64.
#include <optional>
#include <string_view>
#include <vector>

namespace tvu {

// The bytes, or nothing when the text is no whole base64 (a cut line, padding missing).
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text);

}  // namespace tvu
