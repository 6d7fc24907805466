#include "app/progress_texts.h"

namespace tvu {

std::string BlockProgressText(std::int32_t number, std::int32_t total) {
  return "Sending block " + std::to_string(number) + " of " + std::to_string(total) + "...";
}

std::string LineProgressText(std::int32_t number) { return "Sending line " + std::to_string(number) + "..."; }

}  // namespace tvu
