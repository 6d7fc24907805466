#include "app/port_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/own_file.h"
#include "base/text_reader.h"

namespace tvu {

namespace {

// "port,baud": the port is the text before the comma (so that COM10 and above come back), the
// rate the text after it when the rate box lists it (else the first rate).
void ShowLine(Form1Controls& ui, const std::string& line) {
  const auto comma = line.find(',');
  ui.CommPortBox.SelectText(line.substr(0, comma));
  std::string baud = comma == std::string::npos ? std::string() : line.substr(comma + 1);
  // A line an editor saved with an extra CR or a trailing space still names its rate.
  while (!baud.empty() && (baud.back() == '\r' || baud.back() == ' ')) baud.pop_back();
  const auto& rates = ui.BaudRateBox.items;
  if (std::find(rates.begin(), rates.end(), baud) != rates.end()) {
    ui.BaudRateBox.SelectText(baud);
  } else {
    ui.BaudRateBox.SelectIndex(0);
  }
}

std::string LineOf(const Form1Controls& ui) { return ui.CommPortBox.text + "," + ui.BaudRateBox.text; }

}  // namespace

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
      ShowLine(ui, line);
    }
    f.Close();
  }
  if (!any_line) {
    ui.CommPortBox.SelectIndex(0);
    ui.BaudRateBox.SelectIndex(0);
  }
  saved_port = LineOf(ui);
}

void PortSettings::Save(const Form1Controls& ui, const std::string& data_dir, const ShortText& saved_port) {
  if (LineOf(ui) == saved_port.str()) return;
  const std::string path = Path(data_dir);
  const std::string line = LineOf(ui) + "\r\n";
  // Written whole beside the old file and renamed over it: never through a link in its place.
  CheckOwnFile(path);
  ByteFile f;
  f.Assign(path);
  f.RewriteOutput();
  f.Write(line.data(), line.size());
  f.Commit();
}

}  // namespace tvu
