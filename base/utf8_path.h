#pragma once
// Paths are UTF-8 text inside the program. std::filesystem takes a plain std::string in the
// system's narrow encoding, which on Windows is the code page (a name outside it is lost); these
// go through UTF-8 on every system, so the same text names the same file.
#include <filesystem>
#include <string>

namespace tvu {

inline std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8String(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tvu
