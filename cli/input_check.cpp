/*
 * Sorts a path by its file type first and opens it only when it is a regular file, since opening a
 * pipe could block. The first reason that applies is returned.
 */
#include "cli/input_check.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/utf8_path.h"

namespace tvu {

std::string InputFileProblem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(Utf8Path(path), ec);
  // A missing file is let through to the exists test below, which has a plainer message than the
  // system's.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    if (ec == std::errc::filename_too_long) {
      return "the path is too long for the system (" + std::to_string(path.size()) + " characters)";
    }
    return ec.message();
  }
  if (!fs::exists(st)) return "no such file";
  if (fs::is_directory(st)) return "is a directory, not a file";
  // A pipe or a device would be read without end (or block): say what it is.
  if (fs::is_fifo(st)) return "is a named pipe (FIFO), not a file";
  if (fs::is_character_file(st)) return "is a character device, not a file";
  if (fs::is_block_file(st)) return "is a block device, not a file";
  if (fs::is_socket(st)) return "is a socket, not a file";
  if (!fs::is_regular_file(st)) return "is not a regular file";
  // The type can be known without permission to read, so only opening the file shows whether it
  // can be read.
  std::ifstream probe(Utf8Path(path), std::ios::binary);
  if (!probe) return std::string("cannot be read: ") + std::strerror(errno);
  return {};
}

}  // namespace tvu
