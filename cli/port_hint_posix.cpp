/*
 * Words the port forms for POSIX systems, with a /dev path.
 */
#include "cli/port_choice.h"

namespace tvu {

std::string PortFormsHint() { return "give COM1 .. COM256 or a device path such as /dev/ttyUSB0"; }

}  // namespace tvu
