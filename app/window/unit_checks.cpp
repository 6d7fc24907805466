#include "app/window/unit_checks.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "base/utf8_path.h"
#include "image/signature/crypto_library.h"
#include "record/sha256.h"

namespace tvu {
namespace {

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(Utf8Path(path), ec);
  return ec ? path : Utf8String(whole);
}

}  // namespace

UnitChecks::UnitChecks(const WindowOptions& o)
    : key_(o.require_signature),
      signature_file_(o.signature),
      asks_serial_(o.ask_serial || !o.serial_pattern.empty()),
      pattern_(o.serial_pattern),
      record_path_(o.record.empty() ? std::string() : Absolute(o.record)) {
  if (!key_.empty()) CryptoLibraryReady();
}

std::string UnitChecks::InputRefusal(const std::string& path) {
  checked_ = SignatureCheck{};
  checked_path_.clear();
  if (key_.empty()) return {};
  checked_ = CheckImageSignature(path, key_, signature_file_);
  if (!checked_.accepted) return checked_.refusal;
  checked_path_ = Absolute(path);
  return {};
}

std::string UnitChecks::StartRefusal(const std::string& text, const std::string& input_path,
                                     const std::function<bool(const std::string&)>& ask) {
  serial_.clear();
  if (!asks_serial_) return {};
  const std::string serial = TrimSerial(text);
  if (std::string refusal = pattern_.Refusal(serial); !refusal.empty()) return "Unit S/N: " + refusal;
  if (!record_path_.empty() && !input_path.empty()) {
    try {
      // Read when first needed, then kept up to date with each record the window writes.
      if (!flashed_loaded_) flashed_.Load(record_path_);
      flashed_loaded_ = true;
      const FlashedUnit* earlier = flashed_.Find(serial, FileSha256(input_path));
      if (earlier != nullptr) {
        const std::string text = FlashedBeforeText(serial, *earlier);
        if (!ask || !ask(text + ": flash it again? (y/N)")) return text + ": not flashed again";
      }
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  serial_ = serial;
  return {};
}

void UnitChecks::CompleteRecord(RecordSetup& setup) const {
  setup.unit_serial = serial_;
  if (key_.empty()) return;
  setup.signature_key_id = checked_.key_id;
  setup.signature_trusted_comment = checked_.trusted_comment;
  // Checked, and the very bytes the record's digest is of.
  setup.signature_checked = checked_.accepted && Absolute(setup.input) == checked_path_ &&
                            (setup.input_sha256.empty() || setup.input_sha256 == checked_.sha256);
}

}  // namespace tvu
