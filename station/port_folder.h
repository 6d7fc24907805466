#pragma once
// The name of a station port's data directory, made from the port's label: the same name on
// every system, and one that Windows can make. Windows reserves the device names CON, PRN, AUX,
// NUL, COM0..COM9 and LPT0..LPT9 (with any extension, in any case) and drops dots and spaces at
// the end of a name: such a name gets a '_' after its device name part ("COM3" -> "COM3_",
// "nul.txt" -> "nul_.txt"), and dots or spaces at the end become '_'.
#include <string>

namespace tvu {

std::string PortFolderName(const std::string& label);

}  // namespace tvu
