#include "engine/states.h"

namespace tvu {

bool PerformUploadState(RunContext&, std::int16_t) { return false; }

}  // namespace tvu
