/*
 * Decides whether an image carries a minisign signature by the required key, and can also just
 * report what a signature file says. The check goes from cheap to costly: key, signature file, key
 * id, then the image's bytes, and last the signed comment. The first failure ends it with a
 * refusal text, and acceptance is set only after both signatures hold. Key and signature files
 * pass through one size-limited reader, whose result tells a missing file from an unreadable one.
 */
#include "image/signature/image_signature.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/file_system.h"
#include "image/signature/ed25519_check.h"
#include "image/signature/minisign_files.h"

namespace tvu {
namespace {

// minisign's files are a few lines; a bigger one is not one of them.
constexpr std::size_t kMostTextBytes = 64 * 1024;

// The text is set only after a complete read, so callers test it first; an empty file still gives
// a text, an empty one.
struct FileText {
  std::optional<std::string> text;
  bool missing = false;
  std::string why;  // the reason it was not read
};

FileText ReadText(const std::string& path) {
  FileText result;
  // Cleared so that an ENOENT left by an earlier call cannot make this file look missing.
  errno = 0;
  const std::unique_ptr<FileHandle> file = CurrentFileSystem().Open(path, OpenMode::Read);
  if (!file) {
    result.missing = errno == ENOENT;
    result.why = std::strerror(errno);
    return result;
  }
  // The one byte beyond the limit shows an oversized file without reading it all: 65,537 bytes
  // read means too large, 65,536 is still accepted.
  std::string text(kMostTextBytes + 1, '\0');
  bool failed = false;
  const std::size_t n = file->Read(text.data(), text.size(), failed);
  file->Close();
  if (failed) {
    result.why = std::strerror(errno);
  } else if (n > kMostTextBytes) {
    result.why = "larger than " + std::to_string(kMostTextBytes / 1024) + " KiB, not a minisign file";
  } else {
    text.resize(n);
    result.text = std::move(text);
  }
  return result;
}

// The message an image's signature is over: the image itself ("Ed"), or its BLAKE2b-512 ("ED");
// `sha256` gets the hex SHA-256 of the same bytes. Empty with `why` set when the image cannot be read.
std::string SignedMessage(const std::string& image, bool prehashed, std::string& sha256, std::string& why) {
  errno = 0;
  const std::unique_ptr<FileHandle> file = CurrentFileSystem().Open(image, OpenMode::Read);
  if (!file) {
    why = image + ": " + std::strerror(errno);
    return {};
  }
  LibraryDigest hash(LibraryDigest::Kind::Blake2b512);
  LibraryDigest sha(LibraryDigest::Kind::Sha256);
  std::string whole;
  // Prehashed images need only this 256 KiB buffer, while the other kind is collected whole, since
  // the signature is over the image itself.
  std::vector<char> buf(std::size_t{1} << 18);
  for (;;) {
    bool failed = false;
    const std::size_t n = file->Read(buf.data(), buf.size(), failed);
    if (failed) {
      why = image + ": " + std::strerror(errno);
      file->Close();
      return {};
    }
    // Fed from the same buffer as the signed message, so the digest describes the very bytes that
    // get verified, not a second reading of the file.
    sha.Add(buf.data(), n);
    if (prehashed) {
      hash.Add(buf.data(), n);
    } else {
      whole.append(buf.data(), n);
    }
    // A short count is taken as the end of the file. An image of exactly 256 KiB needs a second
    // read, which gives 0 bytes and ends the loop.
    if (n < buf.size()) break;
  }
  file->Close();
  static constexpr char kDigits[] = "0123456789abcdef";
  sha256.clear();
  for (const char c : sha.Digest()) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed; 0xF3
    // gives "f3".
    sha256.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    sha256.push_back(kDigits[static_cast<unsigned char>(c) & 0x0F]);
  }
  return prehashed ? hash.Digest() : whole;
}

// The public key from a key file's path or from the key's own base64 line.
std::variant<MinisignPublicKey, MinisignFault> RequiredKey(const std::string& public_key) {
  // The argument is tried as a path first. A file that can be read settles the matter: if its
  // content is no key, that is the fault, and the argument is not tried as key text.
  const FileText file = ReadText(public_key);
  if (file.text) {
    auto key = ParsePublicKey(*file.text);
    if (const auto* fault = std::get_if<MinisignFault>(&key)) {
      return MinisignFault{"the public key file " + public_key + " is not a minisign public key: " + fault->reason};
    }
    return key;
  }
  auto key = ParsePublicKey(public_key);
  if (std::holds_alternative<MinisignFault>(key)) {
    // Here the argument is no key either, so a file that exists but could not be read is the
    // likelier story, and its reason is reported.
    if (!file.missing) return MinisignFault{"the public key file " + public_key + " cannot be read: " + file.why};
    return MinisignFault{"the public key " + public_key + " is neither a file nor a minisign public key"};
  }
  return key;
}

}  // namespace

std::string SignatureFileFor(const std::string& image, const std::string& signature_file) {
  // The suffix goes after the whole name, extension included: fw.bin gives fw.bin.minisig.
  return signature_file.empty() ? image + ".minisig" : signature_file;
}

SignatureCheck CheckImageSignature(const std::string& image, const std::string& public_key,
                                   const std::string& signature_file) {
  SignatureCheck check;
  const auto key = RequiredKey(public_key);
  if (const auto* fault = std::get_if<MinisignFault>(&key)) {
    check.refusal = fault->reason;
    return check;
  }
  const MinisignPublicKey& required = std::get<MinisignPublicKey>(key);
  const std::string sig_path = SignatureFileFor(image, signature_file);
  const FileText file = ReadText(sig_path);
  if (!file.text) {
    check.refusal = file.missing ? "no signature " + sig_path + ": only images signed with key " +
                                       KeyIdText(required.key_id) + " are taken"
                                 : "the signature " + sig_path + " cannot be read: " + file.why;
    return check;
  }
  const auto parsed = ParseSignature(*file.text);
  if (const auto* fault = std::get_if<MinisignFault>(&parsed)) {
    check.refusal = "the signature " + sig_path + " is damaged: " + fault->reason;
    return check;
  }
  const MinisignSignature& sig = std::get<MinisignSignature>(parsed);
  // Filled in before anything is verified, so that a refusal can name them; until accepted is set
  // they are only what the file claims.
  check.key_id = KeyIdText(sig.key_id);
  check.trusted_comment = sig.trusted_comment;
  // Compared before the image is read, which spares that work and gives a clearer message. The id
  // proves nothing by itself; the verification below does.
  if (sig.key_id != required.key_id) {
    check.refusal = "the signature " + sig_path + " is by key " + check.key_id + ", not by the required key " +
                    KeyIdText(required.key_id);
    return check;
  }
  std::string why, sha256;
  const std::string message = SignedMessage(image, sig.prehashed, sha256, why);
  // The reason is tested, not the message: an empty image that is not prehashed gives an empty
  // message without any failure.
  if (!why.empty()) {
    check.refusal = "the image cannot be read for its signature: " + why;
    return check;
  }
  if (!Ed25519Valid(required.key, message, sig.signature)) {
    check.refusal = "the signature " + sig_path + " does not match " + image +
                    ": the image is not the one that was signed";
    return check;
  }
  // The trusted comment is signed together with the signature: a changed comment shows here.
  std::string global(sig.signature.begin(), sig.signature.end());
  // The order matters: the second signature is over the 64 raw signature bytes followed by the
  // comment's text, so a comment of 10 characters makes 74 bytes.
  global += sig.trusted_comment;
  if (!Ed25519Valid(required.key, global, sig.global_signature)) {
    check.refusal = "the trusted comment of " + sig_path + " does not match its signature: the file was altered";
    return check;
  }
  check.accepted = true;
  // Handed out only on acceptance, so a refused image leaves no digest in the result.
  check.sha256 = sha256;
  return check;
}

// Verifies nothing: neither a key nor the image's content is involved, so the key id and comment
// are the file's own claims. A missing file leaves the problem text empty, and callers must look
// at present to tell that from a readable signature.
SignatureLook LookAtImageSignature(const std::string& image, const std::string& signature_file) {
  SignatureLook look;
  look.file = SignatureFileFor(image, signature_file);
  const FileText file = ReadText(look.file);
  look.present = !file.missing;
  if (!file.text) {
    if (look.present) look.problem = "cannot be read: " + file.why;
    return look;
  }
  const auto parsed = ParseSignature(*file.text);
  if (const auto* fault = std::get_if<MinisignFault>(&parsed)) {
    look.problem = "damaged: " + fault->reason;
    return look;
  }
  look.key_id = KeyIdText(std::get<MinisignSignature>(parsed).key_id);
  look.trusted_comment = std::get<MinisignSignature>(parsed).trusted_comment;
  return look;
}

}  // namespace tvu
