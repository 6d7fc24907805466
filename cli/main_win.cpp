// tvuflash's entry point on Windows (linked with -municode): the arguments as the system has them,
// in UTF-16, made UTF-8 for the rest of the program. The narrow main() would get them in the code
// page, where a name such as "x\u00e9.h86" may already be lost, and a name outside it always is.
#include <windows.h>

#include <string>
#include <vector>

#include "base/wide_text_win.h"

int TvuflashMain(int argc, char** argv);

extern "C" int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(tvu::Utf8Text(wargv[i]));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // What the program prints is UTF-8; a console shows it so while the program runs, and has its
  // own code page back afterwards.
  const UINT console_cp = ::GetConsoleOutputCP();
  if (console_cp != 0) ::SetConsoleOutputCP(CP_UTF8);
  const int status = TvuflashMain(argc, argv.data());
  if (console_cp != 0) ::SetConsoleOutputCP(console_cp);
  return status;
}
