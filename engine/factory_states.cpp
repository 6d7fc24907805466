#include "engine/states.h"

namespace tvu {

bool PerformFactoryState(RunContext&, std::int16_t) { return false; }

}  // namespace tvu
void tvu::FactoryInstructions(RunContext&) {}
