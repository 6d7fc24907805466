#pragma once
// Which device each COM port number names. On Windows COMn is the system's COMn. On Linux and
// macOS it is, in this order: an override set in this process (the command line's --port, tests),
// the environment variable TVUFLASH_COMn, a line "COMn=/dev/..." in the file "ports" in the
// settings directory, else /dev/ttyS(n-1). An override wins on every platform.
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvu {

enum class PortSource { Override, Environment, PortsFile, Default };

struct PortMapEntry {
  int number = 0;
  std::string device;  // what the port opens: a device path, or "COMn" on Windows; empty: none
  PortSource source = PortSource::Default;
  std::string origin;  // the variable or file the entry came from; empty for an override or the default
};

// "override", "environment", "ports file", "default".
const char* PortSourceName(PortSource source);

// Makes COMn name `device` in this process; an empty device removes the override.
void SetPortOverride(int n, std::string device);
void ClearPortOverrides();

// The ports file: "ports" in the settings directory; empty when there is none (no usable home).
std::string PortsFilePath();

// 3 for "COM3" (case-insensitive); nothing for a name that is not COM followed by a number.
std::optional<int> ComPortNumber(const std::string& name);

// The ports file: lines "COMn=/dev/...", blank lines and '#' comments. The first line for a
// number counts. A line that is none of these is left out of the map and reported with its line
// number ("/home/op/.config/tvuflash/ports:4: ..."), so a typing mistake does not pass unseen.
struct PortsFile {
  std::map<int, std::string> devices;
  std::vector<std::string> problems;
};
PortsFile ParsePortsFile(std::istream& in, const std::string& path);
// The ports file at PortsFilePath(); a file that is not there is empty. One whose folder another
// user owns or may write in, or a link another user could have planted, is not read: it comes
// back empty with that as its one problem.
PortsFile ReadPortsFile();

PortMapEntry ResolveComPort(int n);
// COM1 to COM9.
std::vector<PortMapEntry> ComPortMap();

}  // namespace tvu
