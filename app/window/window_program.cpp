#include "app/window/window_program.h"

#include <chrono>
#include <iostream>

#include "app/window/form1_view_core.h"
#include "app/window/run_record_writer.h"
#include "app/window/unit_checks.h"

namespace tvu {

WindowProgram::WindowProgram(const WindowOptions& options, CommDriver& driver,
                             std::function<std::string(int)> device_for) {
  Form1Setup setup;
  setup.driver = &driver;
  setup.clock = &clock_;
  setup.program_path = options.program_path;
  setup.data_dir_override = options.data_dir;
  setup.settings_dir = options.settings_dir;
  setup.fast_transfer = options.fast_transfer;
  setup.limits.reconnect_within_seconds = options.reconnect_within;
  if (!options.record.empty()) record_file_ = std::make_unique<RecordFile>(options.record);
  if (!options.forward.empty()) {
    // Throws for an address that cannot be used here, before the window opens.
    const ForwardTarget target = ParseForwardTarget(options.forward);
    forwarder_ = std::make_unique<RecordForwarder>(options.record, target, MakeRecordSink(target));
  }
  checks_ = std::make_unique<UnitChecks>(options);
  form_ = std::make_unique<TForm1>(setup);
  if (!options.on_record.empty()) {
    hook_ = std::make_unique<RecordHook>(
        options.on_record, options.on_record_timeout, record_file_ ? record_file_->path() : std::string(),
        [this](const std::string& label, const std::string& why) {
          const std::string text = "--on-record for " + label + ": " + why;
          if (form_ && form_->ShowError) {
            form_->ShowError(text);
          } else {
            std::cerr << "error: " << text << std::endl;
          }
        });
  }
  if (record_file_ || hook_) {
    record_writer_ = std::make_unique<RunRecordWriter>(*form_, record_file_.get(), hook_.get(), std::move(device_for));
    record_writer_->SetChecks(checks_.get());
    form_->ctx->events = record_writer_.get();
    if (forwarder_) record_writer_->appended = [this] { forwarder_->Wake(); };
  }
}

void WindowProgram::AttachChecks(Form1ViewCore& view) {
  UnitChecks& checks = *checks_;
  if (checks.checks_signature()) {
    view.input_refusal = [&checks](const std::string& path) { return checks.InputRefusal(path); };
  }
  if (checks.asks_serial()) {
    view.ShowSerialField(true);
    TForm1& form = *form_;
    TEdit& field = view.serial_field();
    view.start_refusal = [&checks, &form, &field] {
      // A factory run has no input whose earlier flashes could be looked up.
      return checks.StartRefusal(field.text, form.v.MainUpload ? form.v.InputFileName.str() : std::string(),
                                 form.AskYesNo);
    };
  }
}

WindowProgram::~WindowProgram() {
  FinishHooks();
  form_.reset();
  record_writer_.reset();
  // The last record gets a moment to go; what still waits goes at the next start.
  if (forwarder_) forwarder_->Drain(std::chrono::seconds(2));
}

std::string WindowProgram::RecordsWaiting() const {
  return forwarder_ ? WaitingLine(forwarder_->Status(), forwarder_->target()) : std::string();
}

void WindowProgram::PollHooks() {
  if (hook_) hook_->Poll();
}

void WindowProgram::FinishHooks() {
  if (!hook_) return;
  form_->ShowError = nullptr;
  hook_->Finish();
}

std::string VirtualUnitNote(const WindowOptions& options) {
  if (!options.simulate) return {};
  return options.simulate_jumpers ? "COM1: virtual unit, jumpers fitted" : "COM1: virtual unit (--simulate)";
}

}  // namespace tvu
