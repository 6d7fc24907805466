#include "image/signature/minisign_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/signature/base64_bytes.h"

namespace tvu {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// The text's lines without their ends (a file written on Windows ends them in CR LF).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The base64 line of `expected` bytes, or the fault (`what` names the line).
std::variant<std::vector<unsigned char>, MinisignFault> Decoded(std::string_view line, std::size_t expected,
                                                               const std::string& what) {
  const auto bytes = DecodeBase64(line);
  if (!bytes) return MinisignFault{what + " is not base64"};
  if (bytes->size() != expected) {
    return MinisignFault{what + " holds " + std::to_string(bytes->size()) + " bytes, not " + std::to_string(expected)};
  }
  return *bytes;
}

}  // namespace

std::string KeyIdText(const KeyId& id) {
  // minisign reads the id as a little-endian number and prints it in hexadecimal, without
  // leading zeros: the same digits here, so that the ids match what its users see.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    text.push_back(kDigits[*it >> 4]);
    text.push_back(kDigits[*it & 0x0F]);
  }
  const std::size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : text.substr(first);
}

std::variant<MinisignPublicKey, MinisignFault> ParsePublicKey(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  lines.erase(std::remove(lines.begin(), lines.end(), std::string_view()), lines.end());
  // A key file's first line is its comment; a key given on the command line is the base64 alone.
  if (!lines.empty() && StartsWith(lines.front(), kUntrusted)) lines.erase(lines.begin());
  if (lines.empty()) return MinisignFault{"no key line"};
  auto decoded = Decoded(lines.front(), 42, "the key line");
  if (const auto* fault = std::get_if<MinisignFault>(&decoded)) return *fault;
  const auto& bytes = std::get<std::vector<unsigned char>>(decoded);
  if (bytes[0] != 'E' || bytes[1] != 'd') return MinisignFault{"the key is not an Ed25519 key (no \"Ed\")"};
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), bytes.data() + 2, key.key_id.size());
  std::memcpy(key.key.data(), bytes.data() + 10, key.key.size());
  return key;
}

std::variant<MinisignSignature, MinisignFault> ParseSignature(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < 4) {
    return MinisignFault{"it has " + std::to_string(lines.size()) + " of its 4 lines"};
  }
  if (!StartsWith(lines[0], kUntrusted)) return MinisignFault{"line 1 is not \"untrusted comment: ...\""};
  if (!StartsWith(lines[2], kTrusted)) return MinisignFault{"line 3 is not \"trusted comment: ...\""};
  auto sig_line = Decoded(lines[1], 74, "line 2 (the signature)");
  if (const auto* fault = std::get_if<MinisignFault>(&sig_line)) return *fault;
  auto global_line = Decoded(lines[3], 64, "line 4 (the trusted comment's signature)");
  if (const auto* fault = std::get_if<MinisignFault>(&global_line)) return *fault;
  const auto& sig = std::get<std::vector<unsigned char>>(sig_line);
  MinisignSignature s;
  if (sig[0] == 'E' && sig[1] == 'D') {
    s.prehashed = true;
  } else if (!(sig[0] == 'E' && sig[1] == 'd')) {
    return MinisignFault{"the signature's algorithm is neither \"Ed\" nor \"ED\""};
  }
  std::memcpy(s.key_id.data(), sig.data() + 2, s.key_id.size());
  std::memcpy(s.signature.data(), sig.data() + 10, s.signature.size());
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto& global = std::get<std::vector<unsigned char>>(global_line);
  std::memcpy(s.global_signature.data(), global.data(), s.global_signature.size());
  return s;
}

}  // namespace tvu
