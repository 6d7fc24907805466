#pragma once
// minisign's two text files, as its users keep them:
//   public key  "untrusted comment: ..." then base64 of "Ed", the 8-byte key id, the 32-byte key;
//   signature   "untrusted comment: ...", base64 of "Ed" (the file signed) or "ED" (its BLAKE2b-512
//               signed), the key id and the 64-byte signature, "trusted comment: ...", and base64
//               of the 64-byte signature of the signature and the trusted comment together.
// A public key may also be given as its base64 line alone.
#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace tvu {

using KeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature is over the file's BLAKE2b-512
  KeyId key_id{};
  std::array<unsigned char, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, 64> global_signature{};
};

// What is wrong with a file's text, ready to follow "the signature file is damaged: ".
struct MinisignFault {
  std::string reason;
};

std::variant<MinisignPublicKey, MinisignFault> ParsePublicKey(std::string_view text);
std::variant<MinisignSignature, MinisignFault> ParseSignature(std::string_view text);

// The key id as minisign prints it: upper-case hexadecimal, no leading zeros ("C2DEBAD8273AD05").
std::string KeyIdText(const KeyId& id);

}  // namespace tvu
