#pragma once
// The few POSIX calls the tests use to set up their fixtures (temporary directories, environment
// variables, a second name for a file), for the Windows build of the tests. Put in front of every
// test source of that build by tests/CMakeLists.txt; the program itself never uses it.
#include <direct.h>
#include <process.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

inline char* mkdtemp(char* tmpl) {
  const std::size_t len = std::strlen(tmpl);
  if (len < 6) {
    errno = EINVAL;
    return nullptr;
  }
  static std::mt19937 random{std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // "/tmp/..." is taken against the Windows temporary directory.
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = len - 6; i < len; ++i) tmpl[i] = kChars[random() % (sizeof kChars - 1)];
    if (_mkdir(tmpl) == 0) return tmpl;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// windows.h stays out: it would define the old driver's codes as macros before its own header.
extern "C" __declspec(dllimport) int __stdcall CreateHardLinkA(const char* new_name, const char* existing,
                                                               void* security);

inline int link(const char* existing, const char* new_name) {
  return CreateHardLinkA(new_name, existing, nullptr) ? 0 : -1;
}
