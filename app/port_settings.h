#pragma once
// The remembered COM port: "commsUP.txt" in the data directory, one line "port,baud" + CR LF.
// The last line wins; a port or rate the boxes do not list is not taken (the first rate then).
#include <string>

#include "base/short_text.h"
#include "ui/form1_controls.h"

namespace tvu {

struct PortSettings {
  // Sets CommPortBox and BaudRateBox from the file and remembers the "port,baud" shown.
  static void Load(Form1Controls& ui, const std::string& data_dir, ShortText& saved_port);
  // Rewrites the file when the port or the rate differs from the ones read at start-up.
  static void Save(const Form1Controls& ui, const std::string& data_dir, const ShortText& saved_port);
  static std::string Path(const std::string& data_dir) { return data_dir + "commsUP.txt"; }
};

}  // namespace tvu
