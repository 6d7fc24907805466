#include "station/make_port_folder.h"

#include <filesystem>
#include <system_error>

#include "base/file_error.h"
#include "base/own_file.h"
#include "base/utf8_path.h"
#include "station/port_folder.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

// What a name holds that is there but is no folder.
const char* WhatIsThere(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular: return "a file";
    case fs::file_type::symlink: return "a symbolic link to nothing";
    case fs::file_type::fifo: return "a named pipe";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    default: return "something that is no folder";
  }
}

// The nearest name on the folder's way that is there and no folder (the folder itself first), or
// an empty path when every name there is a folder.
fs::path FirstInTheWay(const fs::path& folder, fs::file_type& type) {
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    fs::file_status s = fs::status(p, ec);
    // A link to nothing counts as what is there: the folder cannot be made through it.
    if (s.type() == fs::file_type::not_found) s = fs::symlink_status(p, ec);
    if (s.type() != fs::file_type::not_found && s.type() != fs::file_type::none) {
      if (fs::is_directory(s) || s.type() == fs::file_type::unknown) return {};
      type = s.type();
      return p;
    }
    if (p == p.parent_path()) break;
  }
  return {};
}

}  // namespace

std::string MakePortFolder(const std::string& data, const std::string& label) {
  const std::string folder = data + PortFolderName(label);
  std::error_code ec;
  fs::create_directories(Utf8Path(folder), ec);
  if (ec) {
    const std::string head = "cannot keep the port's state in " + folder + ": ";
    fs::file_type type = fs::file_type::none;
    const fs::path blocking = FirstInTheWay(Utf8Path(folder), type);
    if (blocking.empty()) return head + ec.message();
    if (blocking == Utf8Path(folder)) return head + WhatIsThere(type) + " of that name is in the way";
    return head + Utf8String(blocking) + " is " + WhatIsThere(type) + ", not a folder";
  }
  try {
    CheckOwnFolder(data);
    CheckOwnFolder(folder);
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

}  // namespace tvu
