#include "engine/states.h"

namespace tvu {

bool PerformConversionState(RunContext&, std::int16_t) { return false; }

}  // namespace tvu
