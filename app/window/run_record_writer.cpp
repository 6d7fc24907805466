#include "app/window/run_record_writer.h"

#include <exception>
#include <filesystem>

#include "app/window/unit_checks.h"
#include "engine/states.h"
#include "record/record_platform.h"
#include "record/sha256.h"
#include "serial/ports/serial_device_info.h"
#include "tvu_build_info.h"

namespace tvu {

RunRecordWriter::RunRecordWriter(TForm1& form, RecordFile* file, RecordHook* hook,
                                 std::function<std::string(int)> device_for)
    : form_(form), file_(file), hook_(hook), device_for_(std::move(device_for)) {}

void RunRecordWriter::StateEntered(State from, State /*to*/) {
  if (from != State::Idle) return;
  started_ = std::chrono::system_clock::now();
  // The chooser gives the name relative to the directory it made the current one; it cannot
  // change that directory again while the run goes on.
  const std::string& name = form_.v.InputFileName.str();
  std::error_code ec;
  input_ = name.empty() ? std::string() : std::filesystem::absolute(name, ec).string();
}

void RunRecordWriter::Finished(const RunOutcome& o) {
  if (o.end == RunEnd::Refused || IsConversionState(o.state)) return;
  const RunVars& v = form_.v;
  RecordSetup s;
  s.program = "tvuflash-gui";
  s.version = kProgramVersion;
  s.host = HostName();
  const std::string number = form_.ui.CommPortBox.text;
  s.port = "COM" + number;
  s.device = number.empty() ? std::string() : device_for_(number[0] - '0');
  s.port_path = s.device;
  if (const auto info = FindSerialDevice(s.device)) {
    if (!info->by_path.empty()) s.port_path = info->by_path.front();
    s.usb_serial = info->serial;
  }
  s.kind = v.MainUpload ? "main" : "factory";
  s.baud = v.MainUpload ? v.UploadBaud : 38400;  // a factory run's blocks go at 38400
  try {
    if (v.MainUpload && o.end != RunEnd::PortNotOpened && !input_.empty()) {
      s.input = input_;
      s.input_sha256 = FileSha256(s.input);
    }
  } catch (const std::exception& e) {
    if (form_.ShowError) form_.ShowError(e.what());
  }
  if (checks_ != nullptr) checks_->CompleteRecord(s);
  const nlohmann::ordered_json record = RunRecord(s, o, RecordTimes{started_, std::chrono::system_clock::now()});
  try {
    if (file_ != nullptr) {
      file_->Append(record);
      if (appended) appended();
    }
    if (checks_ != nullptr) checks_->Recorded(record);
  } catch (const std::exception& e) {
    // The run has ended; the operator must know its record is missing.
    if (form_.ShowError) form_.ShowError(e.what());
  }
  // The hook runs beside the window, after the record is in its file.
  if (hook_ != nullptr) hook_->Run(record, s.port + " unit");
}

}  // namespace tvu
