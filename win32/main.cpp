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
#include "firmware/image_origin.h"
#include "tvu_build_info.h"
#include "win32/form1_window.h"
#include "win32/gui_program.h"
#include "win32/message_loop.h"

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

int main(int argc, char** argv) {
  using namespace tvu;
  std::vector<std::string> args(argv + 1, argv + argc);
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
  options.program_path = ProgramFilePath(argv[0]);
  // The design is scaled by the system's DPI; the system must not stretch the window's bitmap.
  ::SetProcessDPIAware();
  try {
    win32::GuiProgram program(options);
    program.window().Show(SW_SHOWDEFAULT);
    return win32::RunMessageLoop();
  } catch (const std::exception& e) {
    // Start-up failures (a settings or record file that cannot be read or written): one box.
    ::MessageBoxA(nullptr, e.what(), kApplicationTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
}
