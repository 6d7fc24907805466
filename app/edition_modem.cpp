// The modem edition: 740T, 740R, RiX-740 modems and switches.
#include "app/edition.h"

namespace tvu {

const bool kConverterEdition = false;

}  // namespace tvu
