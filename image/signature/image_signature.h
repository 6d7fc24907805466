#pragma once
// Released images only: an image is taken when its minisign signature (FILE.minisig beside it,
// or a file named for it) is good and made with the required public key. What the signature
// says goes into the unit's record.
#include <string>

namespace tvu {

// The signature file of `image`: `signature_file` when given, else the image's name + ".minisig".
std::string SignatureFileFor(const std::string& image, const std::string& signature_file);

struct SignatureCheck {
  bool accepted = false;
  std::string key_id;           // the signer's key id, as minisign prints it (empty: not read)
  std::string trusted_comment;  // the signed comment (empty: not read)
  std::string refusal;          // why the image is refused (empty when accepted)
  std::string sha256;           // the SHA-256 of the bytes checked, lower-case hex (when accepted)
};

// Verifies `image` against its signature with `public_key`: the path of a minisign public key
// file, or the key's base64 line itself. Reads the files through the file seam; never throws
// for a file that cannot be read (the refusal says it).
SignatureCheck CheckImageSignature(const std::string& image, const std::string& public_key,
                                   const std::string& signature_file = {});

// What the signature file says without a key to check it against: for `info`.
struct SignatureLook {
  std::string file;             // the signature file looked for
  bool present = false;         // it exists
  std::string key_id;           // the key it names (empty: not readable)
  std::string trusted_comment;
  std::string problem;          // why it cannot be read (empty: it reads)
};
SignatureLook LookAtImageSignature(const std::string& image, const std::string& signature_file = {});

}  // namespace tvu
