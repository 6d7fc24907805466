#include "serial/qt/qt_comm_platform.h"

namespace tvu {

// QSerialPort's own open reports a missing or busy COM port here.
std::int16_t CheckDeviceBeforeOpen(const std::string&) { return 0; }

// A removed device shows as QSerialPort's resource error here.
bool LineHungUp(const QSerialPort&) { return false; }

}  // namespace tvu
