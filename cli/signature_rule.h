#pragma once
// --require-signature KEY (and --signature FILE): a command that flashes takes only an image
// signed with the line's minisign key, checked before any port is opened.
#include <string>

#include "cli/commands.h"
#include "record/run_record.h"

namespace tvu {

// Makes the signature check's library ready when `common` asks for a signature: first thing,
// while the process has descriptors to spare. False (the reason printed) when it cannot be used.
bool PrepareSignatureCheck(const CommonOptions& common);

// Empty when the input may be flashed: no key is required, or its signature is good. Else the
// refusal, ready to follow "error: ". The record learns what the signature says either way, and
// on a good one the SHA-256 of the very bytes checked (a digest taken before that differs: the
// input changed meanwhile, and it is refused).
std::string SignatureRefusal(const CommonOptions& common, const std::string& input, RecordSetup& record);

// The input was read again (converted) after its signature was checked: empty when the bytes read
// (`read_sha256`) are the ones checked, or when no signature was checked; else the refusal.
std::string ChangedSinceCheckedRefusal(const RecordSetup& record, const std::string& read_sha256);

// What `info` says about the input's signature: its line, and the refusal when a required key was
// given and the signature fails it (empty otherwise).
struct SignatureInfo {
  std::string line;
  std::string refusal;
};
SignatureInfo DescribeSignature(const CommonOptions& common, const std::string& input, RecordSetup& record);

}  // namespace tvu
