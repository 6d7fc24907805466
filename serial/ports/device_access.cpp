/*
 * Builds one message from two independent findings, missing permission and processes holding the
 * device, so either, both or neither can appear.
 */
#include "serial/ports/device_access.h"

namespace tvu {

std::string DeviceAccessText(const DeviceAccess& a) {
  std::string text;
  if (!a.permitted) {
    text = "cannot open: permission denied";
    text += a.group.empty() ? std::string(" (ask the administrator for access)")
                            : " (join the group " + a.group + ": sudo usermod -aG " + a.group + " $USER, then log in again)";
  }
  if (!a.holders.empty()) {
    std::string who;
    for (const std::string& h : a.holders) who += (who.empty() ? "" : ", ") + h;
    // The separator goes in only after a permission text, so a busy device alone starts with
    // "busy:".
    text += (text.empty() ? "" : "; ") + std::string("busy: held by process ") + who;
  }
  return text;
}

}  // namespace tvu
