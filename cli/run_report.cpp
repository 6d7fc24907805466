#include "cli/run_report.h"

#include "cli/forward_option.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iostream>

#include "base/utf8_path.h"
#include "record/json_text.h"
#include "record/record_platform.h"
#include "record/sha256.h"
#include "serial/ports/port_map.h"
#include "serial/ports/serial_device_info.h"
#include "tvu_build_info.h"

namespace tvu {

// Tries the forms in turn: a COM name, the USB slot of a known device, then the file name.
std::string PortLabel(const std::string& port_text) {
  std::string upper = port_text;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The comparison uses the upper-case copy, so "com3" is labelled "COM3".
  if (upper.size() == 4 && upper.rfind("COM", 0) == 0) return upper;
  if (const auto info = FindSerialDevice(port_text); info && !info->by_path.empty()) return SlotLabel(info->by_path.front());
  const std::filesystem::path path = Utf8Path(port_text);
  std::string name = Utf8String(path.filename());
  const bool number = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char ch) {
    return std::isdigit(ch) != 0;
  });
  // A bare number says too little, so the parent directory goes in front: /dev/pts/3 becomes
  // "pts3".
  if (number) name = Utf8String(path.parent_path().filename()) + name;
  return name;
}

RecordSetup CommandLineRecordSetup() {
  RecordSetup s;
  s.program = "tvuflash";
  s.version = kProgramVersion;
  s.host = HostName();
  return s;
}

void SetRecordPort(RecordSetup& record, const std::string& port_text, const PortChoice& port, bool virtual_unit) {
  // A device path (the virtual unit's too) is reached through COM1 of the port map.
  record.port = virtual_unit ? std::string("sim1") : PortLabel(port.device.empty() ? port_text : port.device);
  // Without a device path, the chosen port number is resolved to its device first.
  SetRecordDevice(record, port.device.empty() ? ResolveComPort(port.number).device : port.device);
}

// Overwrites the path and serial number before the lookup, so a second call leaves nothing from
// the previous device. A device that is not found, or has no stable path, keeps its plain name as
// port_path.
void SetRecordDevice(RecordSetup& record, const std::string& device, const std::string& root) {
  record.device = device;
  record.port_path = device;
  record.usb_serial.clear();
  if (const auto info = FindSerialDevice(device, root)) {
    if (!info->by_path.empty()) record.port_path = info->by_path.front();
    record.usb_serial = info->serial;
  }
}

RunReport::RunReport(const CommonOptions& common, RecordSetup setup, ScriptOutput& out)
    : common_(common), setup_(std::move(setup)), out_(out) {
  if (common_.events) {
    events_ = std::make_unique<EventStream>(out_.result());
    events_->Prepare(&setup_);
  }
}

bool RunReport::Open() {
  try {
    if (!common_.record.empty()) {
      file_ = std::make_unique<RecordFile>(common_.record == kStandardOutput
                                               ? common_.record
                                               : Utf8String(std::filesystem::absolute(Utf8Path(common_.record))));
    }
    if (!common_.on_record.empty()) {
      hook_ = std::make_unique<RecordHook>(common_.on_record, common_.on_record_timeout, file_ ? file_->path() : std::string(),
                                           [](const std::string& label, const std::string& why) {
                                             std::cerr << "error: --on-record for " << label << ": " << why << std::endl;
                                           });
    }
    forwarder_ = StartForwarding(common_.forward, file_ ? file_->path() : std::string());
    if ((file_ || out_.json()) && !setup_.input.empty()) setup_.input_sha256 = FileSha256(setup_.input);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return false;
  }
}

int RunReport::Refuse(const std::string& refusal) {
  std::cerr << "error: " << refusal << std::endl;
  // Remembered so that Finish, which makes this text the outcome's message, does not print it
  // twice.
  printed_error_ = refusal;
  return Finish(RunOutcome{}, kExitUsage, refusal);
}

int RunReport::Finish(RunOutcome outcome, int status, const std::string& refusal) {
  if (status == kExitStopped && !outcome.ended()) {
    outcome.end = RunEnd::Interrupted;
    outcome.message = "Stopped by the operator (Ctrl-C)";
  }
  if (status == kExitUsage && !outcome.ended()) {
    // Nothing reached the unit: a refusal, with what was wrong.
    outcome.end = RunEnd::Refused;
    outcome.message = refusal.empty() ? "Refused before the upload began" : refusal;
  }
  const nlohmann::ordered_json record =
      RunRecord(setup_, outcome, RecordTimes{started_, std::chrono::system_clock::now()});
  // A refused input is recorded too: the line says what was refused and why.
  if (file_) {
    try {
      file_->Append(record);
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << std::endl;
      // Also after Ctrl-C: 130 says the run is recorded.
      if (status == kExitOk || status == kExitStopped) status = kExitRunFailed;
    }
  }
  if (forwarder_) FinishForwarding(*forwarder_, std::cerr);
  // The record is in its file before the hook runs; a hook that fails is said and fails the status.
  if (hook_) {
    hook_->Run(record, setup_.port.empty() ? std::string("the unit") : setup_.port + " unit");
    hook_->Finish();
    if (hook_->failed() > 0 && status == kExitOk) status = kExitRunFailed;
  }
  // An error already printed is not printed again in the result line.
  const bool said = !printed_error_.empty() && outcome.message == printed_error_;
  const std::string line = said ? "Result: " + std::string(ResultWord(outcome.end)) + " (the error above)"
                                : ResultLine(outcome, setup_.kind);
  if (events_) {
    // Standard output carries the events: the record comes in the last of them, the result line
    // goes with the rest of what the run prints.
    events_->End(record);
    if (!common_.quiet) std::cerr << line << std::endl;
    return status;
  }
  WriteWhereItCanGo(out_.result(), (out_.json() ? JsonText(record) : line) + "\n");
  return status;
}

}  // namespace tvu
