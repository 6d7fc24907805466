#include "serial/ports/line_return.h"

namespace tvu {

DeviceToOpen ChooseDeviceToOpen(const std::string& name, const std::string& given, const std::string& lost_name,
                                const DeviceTrace& lost) {
  if (name != lost_name || given != lost.given) return {given, false, {}};
  const LineReturn back = FindReturnedDevice(lost);
  return {back.device, true, back.never ? back.why_not : std::string()};
}

}  // namespace tvu
