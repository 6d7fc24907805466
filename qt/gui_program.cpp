#include "qt/gui_program.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QSerialPortInfo>
#include <QTimer>

#include "qt/form1_window.h"
#include "qt/glyphs.h"
#include "qt/station/station_window.h"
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

std::string GuiUsage() { return WindowUsage(kQtWindowHost); }

bool ParseGuiOptions(const std::vector<std::string>& args, GuiOptions& out, std::string& error, bool& help) {
  return ParseWindowOptions(args, kQtWindowHost, out, error, help);
}

GuiProgram::GuiProgram(const GuiOptions& options) : options_(options) {
  if (options_.simulate) StartVirtualUnit(options_.simulate_jumpers, options_.sim_pacing);
  core_ = std::make_unique<WindowProgram>(options_, driver_, [this](int n) { return driver_.DeviceFor(n); });
  window_ = std::make_unique<Form1Window>(core_->form());
  if (core_->HasHooks() || core_->Forwarding()) {
    hook_timer_ = std::make_unique<QTimer>();
    QObject::connect(hook_timer_.get(), &QTimer::timeout, [this] {
      core_->PollHooks();
      // The records' line follows the server even while no unit runs.
      if (core_->Forwarding()) window_->Render();
    });
    hook_timer_->start(200);
  }
  core_->AttachChecks(window_->view_core());
  window_->records_waiting = [this] { return core_->RecordsWaiting(); };
  window_->describe_port = [this](int n) {
    PortDevice d;
    d.device = driver_.DeviceFor(n);
    d.present = !d.device.empty() && DevicePresent(d.device);
    return d;
  };
  window_->port_problem = [this] { return PortProblemLines(driver_.LastOpenProblem()); };
  // The station view, from the window's context menu or its key: nothing is added to the form.
  auto* station = new QAction(QStringLiteral("Station view\u2026"), window_.get());
  station->setObjectName("OpenStationView");
  station->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  station->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(station, &QAction::triggered, [this] { OpenStationView(); });
  window_->addAction(station);
  window_->setContextMenuPolicy(Qt::ActionsContextMenu);
  if (options_.simulate) {
    // The virtual unit answers on COM1; the port box shows it once the start-up has run.
    window_->on_activated = [this] { core_->form().ui.CommPortBox.SelectText("1"); };
    window_->SetVirtualUnitNote(VirtualUnitNote(options_));
  }
}

GuiProgram::~GuiProgram() {
  station_.reset();
  // The hooks still running get their time before the program ends; what they report then goes
  // to the error stream, the window being gone.
  hook_timer_.reset();
  window_.reset();
  core_->FinishHooks();
  core_.reset();
}

StationWindow& GuiProgram::OpenStationView() {
  if (!station_) {
    StationWindowSetup setup;
    setup.data_dir = options_.data_dir;
    setup.program_path = options_.program_path;
    station_ = std::make_unique<StationWindow>(setup, options_);
  }
  station_->view().show();
  station_->view().raise();
  station_->view().activateWindow();
  return *station_;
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
