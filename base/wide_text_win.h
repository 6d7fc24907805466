#pragma once
// Texts inside the program are UTF-8, file names included; Windows takes them as UTF-16 at the
// system call. These convert between the two (Windows builds only).
#include <string>

namespace tvu {

std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const std::wstring& wide);
std::string Utf8Text(const wchar_t* wide);

}  // namespace tvu
