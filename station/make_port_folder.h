#pragma once
// Each station port keeps its state (commsUP.txt, Capture.txt) in a folder of its own under the
// station's data directory, made before the first unit.
#include <string>

namespace tvu {

// Makes DATA/<the port's folder name> when it is not there yet. Returns what is wrong, or
// nothing: the folder named with what stands in its way (a file of that name, a folder on the way
// that is a file), or the reason a folder another user made or may write in is refused.
// `data` ends in the directory separator.
std::string MakePortFolder(const std::string& data, const std::string& label);

}  // namespace tvu
