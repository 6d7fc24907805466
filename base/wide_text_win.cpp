/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call only measures, the second fills
 * a string of exactly that size. A failed measurement gives an empty string.
 */
#include <windows.h>

#include "base/wide_text_win.h"

namespace tvu {

std::wstring WideText(const std::string& utf8) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // A byte that is not UTF-8 becomes U+FFFD: such a name opens nothing rather than another file.
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8Text(const std::wstring& wide) {
  if (wide.empty()) return {};
  // The length is passed explicitly, so no terminating null is counted in n.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string Utf8Text(const wchar_t* wide) { return wide == nullptr ? std::string() : Utf8Text(std::wstring(wide)); }

}  // namespace tvu
