#pragma once
// What a command prints, for scripts. --quiet: only errors (on standard error) and the result
// line. --json: the result as one JSON object on standard output, and what the run prints on
// standard error, so that standard output parses. Everything the commands print on std::cout
// is redirected while the object lives; the result goes to the real standard output.
#include <ostream>
#include <streambuf>
#include <string>

namespace tvu {

// Writes `text` to `preferred`; when that cannot take it any more (standard output closed: a
// pipe whose reader is gone, a terminal hung up) to standard error, so that a result or a
// summary still shows wherever it can.
void WriteWhereItCanGo(std::ostream& preferred, const std::string& text);

class ScriptOutput {
 public:
  ScriptOutput(bool quiet, bool json);
  ~ScriptOutput();
  ScriptOutput(const ScriptOutput&) = delete;
  ScriptOutput& operator=(const ScriptOutput&) = delete;

  // The process's standard output, for the result line or object.
  std::ostream& result() { return result_; }
  // The run's progress is shown on a terminal (a progress bar rather than plain lines).
  bool terminal() const { return terminal_; }
  bool quiet() const { return quiet_; }
  bool json() const { return json_; }

 private:
  class NullBuffer : public std::streambuf {
   protected:
    int overflow(int ch) override { return traits_type::not_eof(ch); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  bool quiet_, json_, terminal_ = false;
  NullBuffer null_;
  std::streambuf* saved_ = nullptr;
  std::ostream result_;
};

}  // namespace tvu
