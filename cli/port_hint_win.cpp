/*
 * Words the same hint for Windows; the path prints as \\.\COM12.
 */
#include "cli/port_choice.h"

namespace tvu {

std::string PortFormsHint() { return "give COM1 .. COM256 (as Windows numbers the ports) or a device path such as \\\\.\\COM12"; }

}  // namespace tvu
