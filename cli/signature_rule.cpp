/*
 * Decides whether an input's signature lets the command go on, and notes in the record what the
 * signature said. Without a required key the checks pass at once, and only DescribeSignature still
 * looks at the signature, without checking it. Refusals travel as text, where an empty string
 * means accepted.
 */
#include "cli/signature_rule.h"

#include <exception>
#include <iostream>

#include "image/signature/crypto_library.h"
#include "image/signature/image_signature.h"

namespace tvu {

bool PrepareSignatureCheck(const CommonOptions& common) {
  if (common.require_signature.empty()) return true;
  try {
    CryptoLibraryReady();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return false;
  }
}

std::string SignatureRefusal(const CommonOptions& common, const std::string& input, RecordSetup& record) {
  if (common.require_signature.empty()) return {};
  const SignatureCheck check = CheckImageSignature(input, common.require_signature, common.signature);
  // Set before the comparison below, which returns empty for a record whose signature_checked is
  // false.
  record.signature_checked = check.accepted;
  record.signature_key_id = check.key_id;
  record.signature_trusted_comment = check.trusted_comment;
  if (!check.accepted) return check.refusal;
  // Compared before the next line overwrites input_sha256, or an earlier digest could never
  // differ.
  const std::string changed = ChangedSinceCheckedRefusal(record, check.sha256);
  record.input_sha256 = check.sha256;
  // The signature itself was good, but the record must not call a changed input checked.
  if (!changed.empty()) record.signature_checked = false;
  return changed;
}

std::string ChangedSinceCheckedRefusal(const RecordSetup& record, const std::string& read_sha256) {
  // Nothing to compare without an accepted signature or an earlier digest. With both, any
  // difference between the two digests is a refusal.
  if (!record.signature_checked || record.input_sha256.empty() || read_sha256 == record.input_sha256) return {};
  return "the input " + record.input + " changed while it was checked: the bytes read are not the ones signed";
}

SignatureInfo DescribeSignature(const CommonOptions& common, const std::string& input, RecordSetup& record) {
  if (!common.require_signature.empty()) {
    const std::string refusal = SignatureRefusal(common, input, record);
    if (!refusal.empty()) return {"Signature: refused: " + refusal, refusal};
    return {"Signature: good, by key " + record.signature_key_id + "; trusted comment: " +
                record.signature_trusted_comment,
            {}};
  }
  const SignatureLook look = LookAtImageSignature(input, common.signature);
  if (!look.present) return {"Signature: none (no " + look.file + ")", {}};
  if (!look.problem.empty()) return {"Signature: " + look.file + " is " + look.problem, {}};
  // Key and comment are recorded here as the signature states them; signature_checked is left
  // untouched.
  record.signature_key_id = look.key_id;
  record.signature_trusted_comment = look.trusted_comment;
  return {"Signature: " + look.file + " by key " + look.key_id + ", not checked (no --require-signature KEY); " +
              "trusted comment: " + look.trusted_comment,
          {}};
}

}  // namespace tvu
