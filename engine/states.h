#pragma once
// The states, in groups. Each group performs `state` and returns true when the state is one
// of its own; a number no group knows does nothing and stays.
#include <cstdint>

#include "session/run_context.h"

namespace tvu {

bool PerformPortState(RunContext& c, std::int16_t state);        // 5, 6, 9, 10, 541, 99, 101, 102
bool PerformConversionState(RunContext& c, std::int16_t state);  // 42, 104, 112, 123, 124
// True for the states that build the run's image and block file (104, 112, 123, 124).
bool IsConversionState(std::int16_t state);
bool PerformUploadState(RunContext& c, std::int16_t state);      // 44 to 83, 999
// The block dialogue: the state that waits for the unit's block requests and answers them.
inline constexpr std::int16_t kBlockDialogueState = 67;
// True in the block dialogue when a whole request line (or the unit's failure line) waits in
// RxText: performing the state now acts on it.
bool BlockRequestWaiting(const RunContext& c);
bool PerformFactoryState(RunContext& c, std::int16_t state);     // 544 to 599

// The factory's instruction part of state 541 (the port report half is a port state).
void FactoryInstructions(RunContext& c);

}  // namespace tvu
