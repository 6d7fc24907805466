#include "record/run_record.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "record/record_id.h"
#include "record/record_platform.h"

namespace tvu {
namespace {

// An empty text is a value nobody asked for (or the unit never gave).
nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// A run that ended in the block transfer says where: "failed at block 731 of 2112, 730 sent"
// (the blocks before it went through). Empty for any other end.
std::string WhereTheBlocksStopped(const RunOutcome& o) {
  // A stopped run's own message says where it stopped already.
  if (o.succeeded() || o.end == RunEnd::Interrupted || o.blocks_sent <= 0 || o.blocks_sent > o.blocks_total) return {};
  // A block count alone does not prove that the transfer failed: outside the block dialogue,
  // UploadFailed and Halted are the two ends that still count as such.
  if (o.state != State::BlockDialogue && o.end != RunEnd::UploadFailed && o.end != RunEnd::Halted) return {};
  // blocks_sent includes the block that failed, hence one less for those that went through.
  return "failed at block " + std::to_string(o.blocks_sent) + " of " + std::to_string(o.blocks_total) + ", " +
         std::to_string(o.blocks_sent - 1) + " sent";
}

std::string OwnResultMessage(const RunOutcome& o, std::string_view kind);

}  // namespace

std::string ResultMessage(const RunOutcome& o, std::string_view kind) {
  const std::string text = OwnResultMessage(o, kind);
  std::string lower = text;
  // The lower-case copy serves the search; the text returned keeps its case. The cast matters
  // because tolower is undefined for a negative char.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A message that names the block already ("Port lost ... at block 731 of 2112") is whole.
  if (lower.find("block " + std::to_string(o.blocks_sent)) != std::string::npos) return text;
  const std::string where = WhereTheBlocksStopped(o);
  return where.empty() ? text : text + " (" + where + ")";
}

namespace {

std::string OwnResultMessage(const RunOutcome& o, std::string_view kind) {
  // A message set by the run wins over the stock texts, on success too.
  if (!o.message.empty()) return o.message;
  switch (o.end) {
    case RunEnd::ChecksumsMatch: return "Checksums match, Upload successful";
    case RunEnd::Completed:
      return kind == "factory" ? "Factory upload complete; no flash checksum is asked after it, so it is not verified"
                               : "Software Upload complete; under 2000 blocks the unit acknowledges each block but "
                                 "is not asked for its flash checksum, so it is not verified";
    case RunEnd::None: return "The run did not end";
    case RunEnd::Interrupted: return "Stopped by the operator";
    default: return std::string(RunEndName(o.end));
  }
}

}  // namespace

std::string ResultLine(const RunOutcome& o, std::string_view kind) {
  std::string line = "Result: ";
  line += ResultWord(o.end);
  if (o.succeeded()) {
    line += Verified(o) ? ", verified: " : ", not verified: ";
  } else {
    line += ": ";
  }
  line += ResultMessage(o, kind);
  if (o.reconnects > 0) {
    line += o.reconnects == 1 ? "; resumed after the line was lost once"
                              : "; resumed after the line was lost " + std::to_string(o.reconnects) + " times";
  }
  return line;
}

std::string IsoLocalTime(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  long offset = 0;
  if (!LocalTime(secs, tm, offset)) return {};
  char text[96];
  // The sign is printed apart, so the magnitude is split here: -12600 seconds gives 210 minutes,
  // printed as "-03:30". The remainder keeps the hours to two digits.
  const int minutes = static_cast<int>(std::labs(offset) / 60 % (24 * 60));
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

nlohmann::ordered_json RunRecord(const RecordSetup& s, const RunOutcome& o, const RecordTimes& times) {
  nlohmann::ordered_json r;
  r["record_id"] = NewRecordId();
  r["program"] = s.version.empty() ? s.program : s.program + " " + s.version;
  r["host"] = TextOrNull(s.host);
  r["port"] = TextOrNull(s.port);
  r["device"] = TextOrNull(s.device);
  r["port_path"] = TextOrNull(s.port_path);
  r["usb_serial"] = TextOrNull(s.usb_serial);
  r["unit_serial"] = TextOrNull(s.unit_serial);
  r["baud"] = s.baud > 0 ? nlohmann::ordered_json(s.baud) : nlohmann::ordered_json(nullptr);
  r["kind"] = s.kind;
  r["input"] = TextOrNull(s.input);
  r["input_sha256"] = TextOrNull(s.input_sha256);
  r["signature_checked"] = s.signature_checked;
  r["signature_key_id"] = TextOrNull(s.signature_key_id);
  r["signature_trusted_comment"] = TextOrNull(s.signature_trusted_comment);
  r["blocks"] = o.blocks_total;
  r["file_checksum"] = TextOrNull(o.file_checksum);
  r["unit_checksum"] = TextOrNull(o.unit_checksum);
  r["unit_version"] = TextOrNull(o.unit_software);
  r["verified"] = Verified(o);
  r["result"] = ResultWord(o.end);
  r["message"] = ResultMessage(o, s.kind);
  r["resends"] = o.resends;
  r["erase_errors"] = o.erase_errors;
  r["reconnects"] = o.reconnects;
  // A run that went on after its line came back: its end says whether the unit is whole.
  r["resumed"] = o.reconnects > 0;
  r["started"] = IsoLocalTime(times.started);
  r["ended"] = IsoLocalTime(times.ended);
  const double seconds = std::chrono::duration<double>(times.ended - times.started).count();
  r["seconds"] = std::round(seconds * 10) / 10;
  return r;
}

}  // namespace tvu
