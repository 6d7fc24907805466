/*
 * Redirects std::cout while a ScriptOutput lives, to null_ when quiet or else to std::cerr for
 * JSON, and keeps the original buffer for the result.
 */
#include "cli/script_output.h"

#include <iostream>
#include <unistd.h>

namespace tvu {

void WriteWhereItCanGo(std::ostream& preferred, const std::string& text) {
  preferred << text << std::flush;
  if (preferred || &preferred == &std::cerr) return;
  std::cerr << text << std::flush;
}

ScriptOutput::ScriptOutput(bool quiet, bool json)
    : quiet_(quiet), json_(json), saved_(std::cout.rdbuf()), result_(saved_) {
  if (quiet_) {
    std::cout.rdbuf(&null_);
  } else if (json_) {
    std::cout.rdbuf(std::cerr.rdbuf());
  }
  terminal_ = !quiet_ && isatty(json_ ? STDERR_FILENO : STDOUT_FILENO) != 0;
}

ScriptOutput::~ScriptOutput() {
  // Flushed before the switch, so pending text goes to the redirected target.
  std::cout.flush();
  std::cout.rdbuf(saved_);
}

}  // namespace tvu
