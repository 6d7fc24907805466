// tvuflash-gui.exe: the operator's desktop window on Windows.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "app/tform1.h"
#include "base/wide_text_win.h"
#include "firmware/image_origin.h"
#include "tvu_build_info.h"
#include "win32/form1_window.h"
#include "win32/gui_program.h"
#include "win32/message_loop.h"
#include "win32/station/station_program.h"

namespace {

// A window program has no console of its own: started from one (--version, --help, a
// mistake), it writes to that console; redirected output stays where it was sent.
void UseParentConsole() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::freopen("CONOUT$", "w", stdout);
  std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

// Linked with -municode: the arguments in UTF-16 as the system has them, made UTF-8 here (a
// narrow main() would get them in the code page, and a name outside it would be lost).
extern "C" int wmain(int argc, wchar_t** wargv) {
  using namespace tvu;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8Text(wargv[i]));
  win32::GuiOptions options;
  std::string error;
  bool help = false;
  if (!win32::ParseGuiOptions(args, options, error, help)) {
    UseParentConsole();
    std::cerr << "tvuflash-gui: " << error << "\n" << win32::GuiUsage() << std::flush;
    return 2;
  }
  if (help || options.version) {
    UseParentConsole();
    std::cout << (help ? win32::GuiUsage() : firmware::VersionWithImagesNote(VersionLine("tvuflash-gui")) + "\n") << std::flush;
    return 0;
  }
  options.program_path = ProgramFilePath(Utf8Text(wargv[0]).c_str());
  // The design is scaled by the system's DPI; the system must not stretch the window's bitmap.
  ::SetProcessDPIAware();
  try {
    if (!options.station.empty()) {
      // --station PROFILE: the station view alone, in production mode when the profile says so.
      std::unique_ptr<win32::StationWindow> station = win32::OpenStationWindow(options.station, options, true, error);
      if (station == nullptr) {
        UseParentConsole();
        std::cerr << "tvuflash-gui: " << error << std::endl;
        ::MessageBoxW(nullptr, WideText(error).c_str(), WideText(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
        return 2;
      }
      station->Show(SW_SHOWMAXIMIZED);
      return win32::RunMessageLoop();
    }
    win32::GuiProgram program(options);
    program.window().Show(SW_SHOWDEFAULT);
    return win32::RunMessageLoop();
  } catch (const std::exception& e) {
    // Start-up failures (a settings or record file that cannot be read or written): one box.
    ::MessageBoxW(nullptr, WideText(e.what()).c_str(), WideText(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
}
