/*
 * Carries the chosen port from one run to the next through a small text file. Load fills both
 * boxes and notes the port text that results; Save compares the box with that note, so Load has to
 * come first.
 */
#include "app/port_settings.h"

#include <cerrno>
#include <cstdio>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/own_file.h"
#include "base/text_reader.h"

namespace tvu {

void PortSettings::Load(Form1Controls& ui, const std::string& data_dir, ShortText& saved_port) {
  const std::string path = Path(data_dir);
  bool any_line = false;
  CheckOwnFile(path);
  if (FileExists(path)) {
    TextReader f;
    f.OpenOwn(path);
    std::string line;
    while (f.ReadLine(line)) {
      any_line = true;
      ui.CommPortBox.SelectText(line.substr(0, 1));
      ui.BaudRateBox.SelectText("38400");
    }
    f.Close();
  }
  // A missing or empty file selects the first entry of both boxes.
  if (!any_line) {
    ui.CommPortBox.SelectIndex(0);
    ui.BaudRateBox.SelectIndex(0);
  }
  saved_port = ui.CommPortBox.text;
}

void PortSettings::Save(const Form1Controls& ui, const std::string& data_dir, const ShortText& saved_port) {
  // Only the port text is compared: a changed baud rate alone writes nothing.
  if (ui.CommPortBox.text == saved_port.str()) return;
  const std::string path = Path(data_dir);
  const std::string line = ui.CommPortBox.text + "," + ui.BaudRateBox.text + "\r\n";
  // Written whole beside the old file and renamed over it: never through a link in its place.
  CheckOwnFile(path);
  ByteFile f;
  f.Assign(path);
  f.RewriteOutput();
  f.Write(line.data(), line.size());
  f.Commit();
}

}  // namespace tvu
