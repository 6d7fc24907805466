#pragma once
// The one way a run's files are put away when the run ends, whatever ended it: a failed
// conversion, a failed step, a refused input, the operator stopping the program.
#include <cstdint>
#include <string>
#include <vector>

#include "session/run_vars.h"

namespace tvu {

enum class RunFilesEnd : std::uint8_t {
  ConversionFailed,  // a conversion step failed: nothing it made may look usable
  RunEnded,          // the run ended in any other way
};

// Closes the run's files (the HEX text file, the image, the block file) and deletes what this
// run made that must not outlive it: an output still being written (its temporary file),
// always; the converted files when a conversion failed; the factory upload's reserved files
// whenever a factory run ends. A main upload's finished image and block file stay. The
// operator's input file is never deleted. Returns the errors met (close or delete), for a front
// end that reports them; it never throws, so a second error cannot hide the first.
std::vector<std::string> CloseRunFiles(RunVars& v, RunFilesEnd how);

// A new choice of input file: closes what an earlier run left open and counts none of the files
// there are as this run's own.
void ForgetRunFiles(RunVars& v);

}  // namespace tvu
