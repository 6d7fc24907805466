// The converter edition.
#include "app/edition.h"

namespace tvu {

const bool kConverterEdition = true;

}  // namespace tvu
