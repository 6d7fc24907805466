#include "win32/gui_program.h"

#include "app/window/run_record_writer.h"
#include "win32/form1_window.h"
#include "win32/help.h"

namespace tvu::win32 {

std::string GuiUsage() {
  return "Usage: tvuflash-gui [options]\n"
         "  --data-dir DIR        directory of commsUP.txt, Capture.txt and the factory's reserved files\n"
         "  --fast                send each block as soon as the unit asks for it, not at the next tick\n"
         "  --record FILE         append one JSON line per unit run to FILE\n"
         "  --version             the program's version\n"
         "  --help                this text\n";
}

bool ParseGuiOptions(const std::vector<std::string>& args, GuiOptions& out, std::string& error, bool& help) {
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string name = a.substr(0, a.find('='));
    auto value = [&](std::string& into) {
      const auto eq = a.find('=');
      if (eq != std::string::npos) {
        into = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        into = args[++i];
      } else {
        into.clear();
      }
      if (into.empty()) error = name + " needs a value";
      return !into.empty();
    };
    if (name == "--data-dir") {
      if (!value(out.data_dir)) return false;
    } else if (name == "--record") {
      if (!value(out.record)) return false;
    } else if (a == "--fast") {
      out.fast_transfer = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--help" || a == "-h" || a == "/?") {
      help = true;
    } else if (a == "--simulate" || a == "--simulate-jumpers") {
      error = a + " is not available on Windows: start tvuflash-sim and reach it through its COM port";
      return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

GuiProgram::GuiProgram(const GuiOptions& options) {
  Form1Setup setup;
  setup.driver = &driver_;
  setup.clock = &clock_;
  setup.program_path = options.program_path;
  setup.data_dir_override = options.data_dir;
  setup.settings_dir = options.settings_dir;
  setup.fast_transfer = options.fast_transfer;
  // The record file is opened before the window shows: one that cannot be written stops the
  // program before any unit is started.
  if (!options.record.empty()) record_file_ = std::make_unique<RecordFile>(options.record);
  form_ = std::make_unique<TForm1>(setup);
  if (record_file_) {
    // The Win32 window has no --on-record hook (yet): records only.
    record_writer_ = std::make_unique<RunRecordWriter>(*form_, record_file_.get(), nullptr,
                                                            [this](int n) { return driver_.DeviceFor(n); });
    form_->ctx->events = record_writer_.get();
  }
  window_ = std::make_unique<Form1Window>(*form_, HelpDirectory(options.program_path));
  window_->port_problem = [this] { return driver_.OpenProblemLines(); };
}

GuiProgram::~GuiProgram() {
  window_.reset();
  form_.reset();
  record_writer_.reset();
}

}  // namespace tvu::win32
