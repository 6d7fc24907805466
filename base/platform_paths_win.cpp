// The per-user directories on Windows: %APPDATA% and %LOCALAPPDATA%, else the user's profile.
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "base/platform_paths.h"
#include "base/utf8_path.h"
#include "base/wide_text_win.h"

namespace tvu {
namespace {

std::string Env(const char* name) { return EnvironmentText(name); }

// Empty when neither the variable nor the profile names a directory.
std::string WindowsDir(const char* var) {
  std::string base = Env(var);
  // An empty variable counts as an unset one. The folder is not checked for existence here.
  if (base.empty()) base = Env("USERPROFILE");
  if (base.empty()) return {};
  return Utf8String(Utf8Path(base) / "TVUflash");
}

}  // namespace

std::string EnvironmentText(const char* name) {
  const wchar_t* v = _wgetenv(WideText(name).c_str());
  return v != nullptr ? Utf8Text(v) : std::string();
}

std::string HomeDirectory() {
  if (std::string home = Env("USERPROFILE"); UsableDirectory(home)) return home;
  return StartDirectory();
}

std::string RunningProgramPath() {
  // Room for 1040 wide characters, since a path can be longer than MAX_PATH.
  wchar_t path[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  // A path that does not fit is cut and n then equals the buffer size, so that case gives an empty
  // result instead of a wrong name.
  return n == 0 || n >= MAX_PATH * 4 ? std::string() : Utf8Text(std::wstring(path, n));
}

bool DirectoryWritable(const std::string& path) {
  if (!UsableDirectory(path)) return false;
  // The process id keeps two running copies from probing with the same name.
  const std::string probe =
      Utf8String(Utf8Path(path) / (".tvuflash-probe-" + std::to_string(::GetCurrentProcessId())));
  // CREATE_NEW fails on an existing file instead of opening it, and FILE_FLAG_DELETE_ON_CLOSE
  // removes the probe as soon as the handle is closed.
  HANDLE h = ::CreateFileW(WideText(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string SettingsDirectory() { return WindowsDir("APPDATA"); }

std::string UserDataDirectory() {
  const std::string dir = WindowsDir("LOCALAPPDATA");
  return dir.empty() ? StartDirectory() : dir;
}

}  // namespace tvu
