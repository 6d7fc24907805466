#pragma once
// What the station window shows and drives: a station run of the core, seen from the window.
// The window ticks it from its own timer and reads it after every tick; it never writes run
// state, it ends ports through Stop and StopPort.
#include <cstddef>
#include <string>

#include "station/station_port.h"
#include "win32/station/figures_look.h"

namespace tvu::win32 {

struct StationHeader {
  std::string name;          // the profile's name ("Line 3")
  std::string image;         // the image file's name
  std::string image_sha256;  // in hex
  bool locked = false;       // production mode: only start, stop and scan
  bool sounds = true;        // a sound on each pass and each fail
  bool serials = false;      // each unit's serial number is scanned into its tile first
};

class StationSource {
 public:
  virtual ~StationSource() = default;
  virtual const StationHeader& header() const = 0;
  virtual std::size_t ports() const = 0;
  virtual const PortStatus& status(std::size_t port) const = 0;
  // The command line's result line of the port's last unit, port reasons included.
  virtual std::string result_line(std::size_t port) const = 0;
  virtual StationNumbers numbers() const = 0;
  // Opens the ports; the first tick follows.
  virtual void Start() = 0;
  // One tick of every port; false once every port is done.
  virtual bool Tick() = 0;
  // Every unit in progress ends as stopped, and every port closes.
  virtual void Stop() = 0;
  // That port alone.
  virtual void StopPort(std::size_t port) = 0;
  // The port waits for its unit's serial number.
  virtual bool WantsSerial(std::size_t port) const = 0;
  // A scanned serial for the port (checked at the port's next tick).
  virtual void GiveSerial(std::size_t port, const std::string& serial) = 0;
  // Why the port's last serial was refused, while it asks again; else empty.
  virtual std::string serial_note(std::size_t port) const = 0;
};

}  // namespace tvu::win32
