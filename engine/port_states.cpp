// Opening the port, the common time-out report and the two input-file error reports.
#include <optional>
#include <string>

#include "base/file_error.h"
#include "base/hex_text.h"
#include "engine/engine.h"
#include "engine/states.h"

namespace tvu {
namespace {

// The whole number written in CommPortBox; anything else is an error the operator must see.
sPorts PortNumberFromBox(const std::string& text) {
  const std::optional<long> n = ParseDecimal(text);
  if (!n || *n < -128 || *n > 127) throw InputError("'" + text + "' is not a valid integer value for the COM port");
  return static_cast<sPorts>(*n);
}

std::string PortReport(RunContext& c, const std::string& word) {
  return word + " open on Com " + std::to_string(c.Serial1.Port()) + " at " +
         std::to_string(c.Serial1.Baudrate()) + " baud";
}

void State5(RunContext& c) {
  c.Serial1.SetBaudrate(c.v.UploadBaud);
  if (c.Serial1.Baudrate() != c.v.UploadBaud) {
    // The component has shown "Baudrate is not valid"; opening at some other rate would only
    // mislead the operator, so the run ends here.
    EndRunWithError(c, "Baudrate is not valid");
    return;
  }
  c.Serial1.SetPort(PortNumberFromBox(c.ui.CommPortBox.text));
  c.Serial1.SetOpen(true);
  c.Serial1.FlushRxQueue();
  c.Serial1.FlushTxQueue();
  c.v.RxText.clear();
  c.v.PortOpenTicks = 0;
  c.v.RunState = 6;
}

void State6(RunContext& c) {
  ++c.v.PortOpenTicks;
  if (c.Serial1.Open()) {
    c.Serial1.FlushRxQueue();
    c.v.RxText.clear();
    c.v.RunState = c.v.MainUpload ? 10 : 541;
  } else if (c.v.PortOpenTicks >= 20) {
    c.v.RunState = c.v.MainUpload ? 10 : 9;
  }
}

void State9(RunContext& c) {
  c.ui.FUpHist.Add("Com Port failed to open");
  c.v.RunState = 0;
}

void State10(RunContext& c) {
  std::string word = "did not";
  if (c.Serial1.Open()) {
    c.ui.BtnChooseFile.visible = true;
    if (c.SavePortSettings) c.SavePortSettings();
    word = "is";
  }
  c.ui.Label12.caption = PortReport(c, "Port " + word);
  c.ui.Label10.visible = false;
  c.v.RunState = 0;
}

void State541(RunContext& c) {
  std::string word = "Port did not";
  if (c.Serial1.Open()) {
    c.ui.BtnCaptureFile.visible = true;
    if (c.SavePortSettings) c.SavePortSettings();
    FactoryInstructions(c);
    word = "Port is";
  }
  c.v.RunState = 0;
  c.ui.FUpHist.Add(PortReport(c, word));
}

void State99(RunContext& c) {
  c.ui.BtnBackToStart.visible = true;
  if (c.v.MainUpload) c.ui.BtnRepeatUpload.visible = true;
  const std::string text = "Timed out " + c.v.WaitingFor.str();
  c.ui.FUpHist.Add(text);
  c.ui.Label2.caption = text;
  c.ui.Label10.caption.clear();
  c.v.RunState = 0;
}

}  // namespace

bool PerformPortState(RunContext& c, std::int16_t state) {
  switch (state) {
    case 5: State5(c); return true;
    case 6: State6(c); return true;
    case 9: State9(c); return true;
    case 10: State10(c); return true;
    case 541: State541(c); return true;
    case 99: State99(c); return true;
    case 101:
      c.ui.Label12.caption = "File does not exist, choose another file";
      c.v.RunState = 0;
      return true;
    case 102:
      c.ui.Label12.caption = "Unexpected file extension (" + c.v.FileExt.str() + "), choose another file";
      c.v.RunState = 0;
      return true;
    default: return false;
  }
}

}  // namespace tvu
