#include "image/signature/base64_bytes.h"

#include <gpg-error.h>

#include <algorithm>

namespace tvu {

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text) {
  // The decoder skips characters outside the alphabet; minisign's lines hold none, so any such
  // character is damage.
  const bool alphabet = std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
  });
  if (!alphabet || text.empty() || text.size() % 4 != 0) return std::nullopt;
  // No title: plain base64, not an armoured block.
  gpgrt_b64state_t state = gpgrt_b64dec_start(nullptr);
  if (state == nullptr) return std::nullopt;
  std::vector<unsigned char> bytes(text.begin(), text.end());
  std::size_t decoded = 0;
  const gpg_error_t proc = gpgrt_b64dec_proc(state, bytes.data(), bytes.size(), &decoded);
  const gpg_error_t finish = gpgrt_b64dec_finish(state);
  if (proc != 0 || finish != 0) return std::nullopt;
  bytes.resize(decoded);
  return bytes;
}

}  // namespace tvu
