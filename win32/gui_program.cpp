#include "win32/gui_program.h"

#include <algorithm>
#include <cctype>

#include "app/window/port_box_ports.h"
#include "base/wide_text_win.h"
#include "serial/win/open_problem.h"
#include "win32/form1_window.h"
#include "win32/help.h"
#include "win32/station/station_program.h"

namespace tvu::win32 {
namespace {

// Whether the system lists the port (its registry of serial ports); never opened to find out.
bool PortPresent(const std::string& device) {
  auto upper = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
  };
  const std::string name = upper(PortNameForOperator(device));
  for (const std::string& present : ComPortsPresent()) {
    if (upper(present) == name) return true;
  }
  return false;
}

}  // namespace

std::string GuiUsage() { return WindowUsage(kWin32WindowHost); }

bool ParseGuiOptions(const std::vector<std::string>& args, GuiOptions& out, std::string& error, bool& help) {
  return ParseWindowOptions(args, kWin32WindowHost, out, error, help);
}

GuiProgram::GuiProgram(const GuiOptions& options) : options_(options) {
  core_ = std::make_unique<WindowProgram>(options, driver_, [this](int n) { return driver_.DeviceFor(n); });
  // Before the window starts: the remembered port may be one of them.
  AddSystemPorts(core_->form().ui.CommPortBox, ComPortsPresent());
  window_ = std::make_unique<Form1Window>(core_->form(), HelpDirectory(options.program_path));
  core_->AttachChecks(window_->view_core());
  window_->describe_port = [this](int n) {
    PortDevice d;
    d.device = driver_.DeviceFor(n);
    d.present = !d.device.empty() && PortPresent(d.device);
    return d;
  };
  window_->port_problem = [this] { return driver_.OpenProblemLines(); };
  window_->records_waiting = [this] { return core_->RecordsWaiting(); };
  if (core_->HasHooks() || core_->Forwarding()) {
    window_->CallEvery(200, [this] {
      core_->PollHooks();
      // The records' line follows the server even while no unit runs.
      if (core_->Forwarding()) window_->Render();
    });
  }
  window_->SetVirtualUnitNote(VirtualUnitNote(options));
  window_->open_station = [this] { OpenStation(); };
}

void GuiProgram::OpenStation() {
  if (station_ != nullptr && ::IsWindow(station_->hwnd())) {
    ::SetForegroundWindow(station_->hwnd());
    return;
  }
  const std::string profile = ChooseProfile(window_->hwnd());
  if (profile.empty()) return;
  std::string error;
  std::unique_ptr<StationWindow> station = OpenStationWindow(profile, options_, false, error);
  if (station == nullptr) {
    ::MessageBoxW(window_->hwnd(), WideText(error).c_str(), WideText(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  station_.reset();
  station_ = std::move(station);
  station_->quit_on_destroy = false;
  station_->Show(SW_SHOWNORMAL);
}

GuiProgram::~GuiProgram() {
  station_.reset();
  // The hooks still running get their time before the program ends; what they report then goes
  // to the error stream, the window being gone.
  window_.reset();
  core_->FinishHooks();
  core_.reset();
}

}  // namespace tvu::win32
