// The COM ports Windows knows: the registry's SERIALCOMM map (kernel device -> COMn), read only.
#include <windows.h>

#include <algorithm>
#include <iomanip>
#include <string>
#include <utility>
#include <vector>

#include "base/natural_order.h"
#include "cli/serial_devices.h"

namespace tvu {

// The second parameter has no name because the registry lookup needs no root directory. A key that
// cannot be opened leaves the list empty, so it prints "(none)" just as an empty map does.
void ListSerialDevices(std::ostream& out, const std::string&) {
  out << "Serial devices on this system:\n";
  std::vector<std::pair<std::string, std::string>> ports;  // (COMn, kernel device)
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    for (DWORD i = 0;; ++i) {
      char name[256];
      DWORD name_len = sizeof name;
      BYTE data[256];
      // One byte is held back: a value that fills all 255 still leaves data[255] for the zero
      // written below.
      DWORD data_len = sizeof data - 1;
      DWORD type = 0;
      const LONG rc = ::RegEnumValueA(key, i, name, &name_len, nullptr, &type, data, &data_len);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
      data[data_len] = 0;
      std::string com(reinterpret_cast<const char*>(data));
      while (!com.empty() && com.back() == '\0') com.pop_back();
      // On return name_len counts the characters without the terminating zero.
      ports.emplace_back(com, std::string(name, name_len));
    }
    ::RegCloseKey(key);
  }
  if (ports.empty()) {
    out << "  (none)\n";
    return;
  }
  // Ordered by COM name; a plain string comparison would put COM10 before COM9.
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
  for (const auto& [com, device] : ports) out << "  " << std::left << std::setw(16) << com << ' ' << device << '\n';
}

}  // namespace tvu
