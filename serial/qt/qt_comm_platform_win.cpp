#include "serial/qt/qt_comm_platform.h"

namespace tvu {

// The system opens a COM port for one program only.
bool HoldDeviceExclusively(const QSerialPort&) { return true; }

// A removed device shows as QSerialPort's resource error here.
bool LineHungUp(const QSerialPort&) { return false; }

}  // namespace tvu
