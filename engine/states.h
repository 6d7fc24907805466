#pragma once
// The states, in groups. Each group performs `state` and returns true when the state is one
// of its own; a number no group knows does nothing and stays.
#include <cstdint>

#include "engine/phases.h"
#include "engine/run_context.h"

namespace tvu {

bool PerformPortState(RunContext& c, State state);        // 5, 6, 9, 10, 541, 99, 101, 102
bool PerformConversionState(RunContext& c, State state);  // 42, 104, 112, 123, 124
bool PerformUploadState(RunContext& c, State state);      // 44 to 83, 999
// True in the block dialogue when a whole request line (or the unit's failure line) waits in
// RxText: performing the state now acts on it.
bool BlockRequestWaiting(const RunContext& c);
bool PerformFactoryState(RunContext& c, State state);     // 544 to 599

// The factory's instruction part of state 541 (the port report half is a port state).
void FactoryInstructions(RunContext& c);

}  // namespace tvu
