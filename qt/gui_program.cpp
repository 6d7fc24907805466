/*
 * Parses the command line into GuiOptions and assembles the running program from them. GuiProgram
 * connects the serial driver, TForm1, the window and the optional run records. The driver is the
 * shared point: a virtual unit is reached by overriding COM1 in it, and the window asks it for
 * device names and open problems. Construction and teardown follow a fixed order because the parts
 * hold plain pointers and references to one another.
 */
#include "qt/gui_program.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QSerialPortInfo>
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "qt/form1_window.h"
#include "qt/glyphs.h"
#include "qt/run_record_writer.h"
#include "sim/pty_unit.h"

namespace tvu::gui {
namespace {

// Looked up by name only, never opened: a device file (Linux, macOS) or a port the system lists.
bool DevicePresent(const std::string& device) {
  const QString name = QString::fromStdString(device);
  if (QFileInfo::exists(name)) return true;
  // A name such as "COM3" may not exist as a file, so it is compared with both the system location
  // and the short name of each listed port.
  for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
    if (p.systemLocation() == name || p.portName() == name) return true;
  }
  return false;
}

}  // namespace

void SetUpApplication() {
  QApplication::setApplicationName(kApplicationTitle);
  QApplication::setDesktopFileName("tvuflash");
  QApplication::setWindowIcon(QIcon(kAppIconResource));
}

std::string GuiUsage() {
  return "Usage: tvuflash-gui [options]\n"
         "  --data-dir DIR        directory of commsUP.txt, Capture.txt and the factory's reserved files\n"
         "  --simulate            COM1 is a virtual unit started inside the program (demos, training)\n"
         "  --simulate-jumpers    the same, with the bootstrap jumpers fitted (factory upload)\n"
         "  --fast                send each block as soon as the unit asks for it, not at the next tick\n"
         "  --record FILE         append one JSON line per unit run to FILE\n"
         "  --on-record COMMAND   run COMMAND after each unit's record, the record on its standard input\n"
         "  --on-record-timeout SECONDS  stop an --on-record command still running after this long (default 30)\n"
         "  --reconnect-within SECONDS  when the line is lost in the block transfer, wait this long for it\n"
         "                        to come back and go on (default 30; 0: the run ends at once)\n"
         "  --version             the program's version\n"
         "  --help                this text\n";
}

// Options are applied as they are read: a repeated one overwrites the earlier value, and after a
// failure `out` may be partly filled.
bool ParseGuiOptions(const std::vector<std::string>& args, GuiOptions& out, std::string& error, bool& help) {
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--record=a.json" gives the name "--record". Without '=' find() returns npos and substr()
    // takes the whole argument.
    const std::string name = a.substr(0, a.find('='));
    // Takes the text after the first '=', or else the next argument, whatever it begins with. An
    // empty value is refused in both forms.
    auto value = [&](std::string& into) {
      const auto eq = a.find('=');
      if (eq != std::string::npos) {
        into = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // Advancing the loop's own index keeps the value from being read again as an option.
        into = args[++i];
      } else {
        error = name + " needs a value";
        return false;
      }
      if (into.empty()) {
        error = name + " needs a value";
        return false;
      }
      return true;
    };
    if (name == "--data-dir") {
      if (!value(out.data_dir)) return false;
    } else if (name == "--record") {
      if (!value(out.record)) return false;
    } else if (name == "--on-record") {
      if (!value(out.on_record)) return false;
    } else if (name == "--on-record-timeout") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      out.on_record_timeout = std::strtod(text.c_str(), &end);
      // Refuses text with no number, trailing characters as in "30s", and zero or less. Writing
      // the test as !(x > 0) also refuses NaN, which x <= 0 would let through.
      if (end == text.c_str() || *end != '\0' || !(out.on_record_timeout > 0)) {
        error = "--on-record-timeout needs a number of seconds above 0";
        return false;
      }
    } else if (name == "--reconnect-within") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      const long seconds = std::strtol(text.c_str(), &end, 10);
      // The upper bound also catches overflow, where strtol() returns LONG_MAX, and makes the cast
      // to int below lossless.
      if (end == text.c_str() || *end != '\0' || seconds < 0 || seconds > 86400) {
        error = "--reconnect-within needs a whole number of seconds from 0 to 86400";
        return false;
      }
      out.reconnect_within = static_cast<int>(seconds);
    } else if (name == "--screenshot-dir") {
      if (!value(out.screenshot_dir)) return false;
    } else if (a == "--simulate") {
      // Switches are compared with the whole argument, not the name, so "--simulate=1" falls
      // through to the unknown-option error.
      out.simulate = true;
    } else if (a == "--simulate-jumpers") {
      out.simulate = true;
      out.simulate_jumpers = true;
    } else if (a == "--fast") {
      out.fast_transfer = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
      return false;
    }
    // Anything else (Qt's own "-platform offscreen", "-style ...") is left to QApplication.
  }
  return true;
}

// The virtual unit comes first, so COM1 already names it when TForm1 is built. TForm1 is given
// pointers to driver_ and clock_, which are declared before form_ and so outlive it.
GuiProgram::GuiProgram(const GuiOptions& options) : options_(options) {
  if (options_.simulate) StartVirtualUnit(options_.simulate_jumpers, options_.sim_pacing);
  Form1Setup setup;
  setup.driver = &driver_;
  setup.clock = &clock_;
  setup.program_path = options_.program_path;
  setup.data_dir_override = options_.data_dir;
  setup.settings_dir = options_.settings_dir;
  setup.fast_transfer = options_.fast_transfer;
  setup.limits.reconnect_within_seconds = options_.reconnect_within;
  // The record file is opened before the window shows: one that cannot be written stops the
  // program before any unit is started.
  if (!options_.record.empty()) record_file_ = std::make_unique<RecordFile>(options_.record);
  form_ = std::make_unique<TForm1>(setup);
  if (!options_.on_record.empty()) {
    record_hook_ = std::make_unique<RecordHook>(
        options_.on_record, options_.on_record_timeout, record_file_ ? record_file_->path() : std::string(),
        [this](const std::string& label, const std::string& why) {
          const std::string text = "--on-record for " + label + ": " + why;
          // ShowError is looked up when a report arrives, not when the hook is made, so the
          // destructor can redirect later reports by clearing it.
          if (form_ && form_->ShowError) {
            form_->ShowError(text);
          } else {
            std::cerr << "error: " << text << std::endl;
          }
        });
    hook_timer_ = std::make_unique<QTimer>();
    // The polling timer fires every 200 ms on the event loop. The connection ends with the timer,
    // so the timer must go before the hook it polls.
    QObject::connect(hook_timer_.get(), &QTimer::timeout, [this] { record_hook_->Poll(); });
    hook_timer_->start(200);
  }
  if (record_file_ || record_hook_) {
    // Either pointer may be null, but not both. The form keeps a plain pointer to the writer in
    // its context, so the writer must outlive the form.
    record_writer_ = std::make_unique<RunRecordWriter>(*form_, record_file_.get(), record_hook_.get(),
                                                       [this](int n) { return driver_.DeviceFor(n); });
    form_->ctx->events = record_writer_.get();
  }
  window_ = std::make_unique<Form1Window>(*form_);
  window_->describe_port = [this](int n) {
    PortDevice d;
    d.device = driver_.DeviceFor(n);
    d.present = !d.device.empty() && DevicePresent(d.device);
    return d;
  };
  window_->port_problem = [this] { return PortProblemLines(driver_.LastOpenProblem()); };
  if (options_.simulate) {
    // The virtual unit answers on COM1; the port box shows it once the start-up has run.
    window_->on_activated = [this] { form_->ui.CommPortBox.SelectText("1"); };
    window_->SetVirtualUnitNote(options_.simulate_jumpers ? "COM1: virtual unit, jumpers fitted"
                                                          : "COM1: virtual unit (--simulate)");
  }
}

GuiProgram::~GuiProgram() {
  // The hooks still running get their time before the program ends; what they report then goes
  // to the error stream, the window being gone.
  hook_timer_.reset();
  if (record_hook_) {
    window_.reset();
    form_->ShowError = nullptr;
    record_hook_->Finish();
  }
  window_.reset();
  form_.reset();
  record_writer_.reset();
}

void GuiProgram::StartVirtualUnit(bool jumpers_fitted, bool pacing) {
  sim::UnitOptions unit_options;
  unit_options.jumpers_fitted = jumpers_fitted;
  unit_options.pacing = pacing;
  // The old unit is released before its successor is created. The override follows last, because
  // the new path is known only then.
  unit_.reset();
  unit_ = std::make_unique<sim::PtyUnit>(unit_options);
  driver_.SetPortOverride(1, unit_->SlavePath());
}

void GuiProgram::DropVirtualLine(int after_block, double gap_seconds) {
  // Without a virtual unit the call does nothing. The gap is converted to milliseconds: 1.5
  // seconds becomes 1500.
  if (!unit_) return;
  sim::PtyLine::Relink relink;
  relink.after_block = after_block;
  relink.gap_ms = gap_seconds * 1000;
  // In the gap COM1 names no device, as a link removed with its adapter names none.
  relink.dropped = [this] { driver_.SetPortOverride(1, "/nonexistent/tvuflash-unit-gone"); };
  relink.relinked = [this](const std::string& device) { driver_.SetPortOverride(1, device); };
  unit_->SetRelink(std::move(relink));
}

}  // namespace tvu::gui
