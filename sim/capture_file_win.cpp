// A capture log on Windows: the name must be a regular file before it is opened (a device name
// such as CON or NUL, a pipe or a folder is refused).
#include <filesystem>
#include <fstream>
#include <system_error>

#include "sim/capture_file.h"

namespace tvu::sim {
namespace {

std::string MiB(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

std::string ReadCaptureFile(const std::string& path, const std::function<bool()>& stopped, std::size_t max_bytes) {
  namespace fs = std::filesystem;
  const fs::path name(std::u8string(path.begin(), path.end()));  // the name is UTF-8
  std::error_code ec;
  const fs::file_status st = fs::status(name, ec);
  if (ec) throw std::runtime_error(path + ": cannot be read: " + ec.message());
  if (fs::is_directory(st)) throw std::runtime_error(path + ": is a folder, not a capture log");
  if (!fs::is_regular_file(st)) throw std::runtime_error(path + ": is not a regular file, not a capture log");
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::string text;
  char buffer[1 << 16];
  while (in) {
    if (stopped && stopped()) throw CaptureReadStopped(path + ": the reading was stopped");
    in.read(buffer, sizeof buffer);
    const auto n = static_cast<std::size_t>(in.gcount());
    if (text.size() + n > max_bytes) {
      throw std::runtime_error(path + ": is more than " + MiB(max_bytes) + ", more than a capture log can be");
    }
    text.append(buffer, n);
  }
  if (in.bad()) throw std::runtime_error(path + ": cannot be read");
  return text;
}

}  // namespace tvu::sim
