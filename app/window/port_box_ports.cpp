#include "app/window/port_box_ports.h"

#include <algorithm>

#include "base/natural_order.h"
#include "serial/ports/port_map.h"

namespace tvu {

void AddSystemPorts(TComboBox& box, const std::vector<std::string>& present) {
  constexpr int kHighestPortNumber = 127;  // the run's port number is a signed byte
  std::vector<std::string> added;
  for (const std::string& name : present) {
    const std::optional<int> n = ComPortNumber(name);
    if (!n || *n < 1 || *n > kHighestPortNumber) continue;
    const std::string item = std::to_string(*n);
    if (std::find(box.items.begin(), box.items.end(), item) != box.items.end()) continue;
    if (std::find(added.begin(), added.end(), item) != added.end()) continue;
    added.push_back(item);
  }
  box.items.insert(box.items.end(), added.begin(), added.end());
  std::stable_sort(box.items.begin(), box.items.end(), NaturalLess);
}

}  // namespace tvu
