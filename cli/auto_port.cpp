#include "cli/auto_port.h"

#include <algorithm>

namespace tvu {
namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  // The separator depends on the text so far: "a" and "b" give "a, b".
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

PortOption ResolvePortOption(const std::string& given, const std::vector<std::string>& all,
                             const std::vector<std::string>& consoles) {
  std::vector<std::string> present;
  for (const std::string& device : all) {
    if (std::find(consoles.begin(), consoles.end(), device) == consoles.end()) present.push_back(device);
  }
  PortOption o;
  if (given.empty()) {
    if (present.size() == 1) {
      o.error = "no --port given; the one serial device on this system is " + present.front() +
                ": give --port auto (or --port " + present.front() + ") to use it";
    }
    return o;
  }
  if (given != kAutoPort) {
    o.port = given;
    return o;
  }
  if (present.size() == 1) {
    o.port = present.front();
    o.note = "--port auto: " + o.port + ", the one serial device on this system";
  } else if (present.empty()) {
    o.error = "--port auto: this system has no serial devices" +
              (consoles.empty() ? std::string() : " but its console " + Joined(consoles)) +
              " (is the adapter plugged in?)";
  } else {
    o.error = "--port auto: this system has " + std::to_string(present.size()) + " serial devices (" +
              Joined(present) + "): give one of them with --port";
  }
  return o;
}

}  // namespace tvu
