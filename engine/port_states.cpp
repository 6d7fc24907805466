// Opening the port, the common time-out report and the two input-file error reports.
#include <optional>
#include <string>

#include "base/file_error.h"
#include "base/hex_text.h"
#include "engine/conversion_display.h"
#include "engine/run_end.h"
#include "engine/states.h"

namespace tvu {
namespace {

// Ticks allowed for the port to open.
constexpr int kPortOpenTicks = 20;

// The whole number written in the port box; anything else is an error the operator must see.
sPorts PortNumberFromBox(const std::string& text) {
  const std::optional<long> n = ParseDecimal(text);
  if (!n || *n < -128 || *n > 127) throw InputError("'" + text + "' is not a valid integer value for the COM port");
  return static_cast<sPorts>(*n);
}

std::string PortReport(RunContext& c, const std::string& word) {
  return word + " open on " + c.PortLabel() + " at " +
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
  c.Serial1.SetPort(PortNumberFromBox(c.chosen_port));
  // A device an earlier run lost is not looked for: this run opens what the port names now.
  c.Serial1.ForgetLostLine();
  c.Serial1.SetOpen(true);
  c.Serial1.FlushRxQueue();
  c.Serial1.FlushTxQueue();
  c.v.RxText.clear();
  c.v.PortOpenTicks = 0;
  c.v.RunState = State::AwaitPortOpen;
}

void State6(RunContext& c) {
  ++c.v.PortOpenTicks;
  if (c.Serial1.Open()) {
    c.Serial1.FlushRxQueue();
    c.v.RxText.clear();
    c.v.RunState = c.v.MainUpload ? State::PortReport : State::FactoryInstructions;
  } else if (c.v.PortOpenTicks >= kPortOpenTicks) {
    c.v.RunState = c.v.MainUpload ? State::PortReport : State::FactoryPortFailed;
  }
}

// A port that did not open leaves the way back to the opening panel, where another port can be
// chosen; otherwise only Close would remain.
void OfferAnotherPort(RunContext& c) {
  c.Offer([](Offers& o) { o.back_to_start = true; });
}

void State9(RunContext& c) {
  EndRun(c, RunEnd::PortNotOpened, "Com Port failed to open");
  OfferAnotherPort(c);
  c.display.HistoryAdd("Com Port failed to open");
  c.v.RunState = State::Idle;
}

void State10(RunContext& c) {
  const bool open = c.Serial1.Open();
  if (open) {
    c.Offer([](Offers& o) { o.choose_file = true; });
    if (c.SavePortSettings) c.SavePortSettings();
  }
  const std::string report = PortReport(c, open ? "Port is" : "Port did not");
  if (!open) {
    EndRun(c, RunEnd::PortNotOpened, report);
    OfferAnotherPort(c);
  }
  c.display.Status(StatusLine::Port, report);
  c.display.PromptShown(Flow::Main, false);
  c.v.RunState = State::Idle;
}

void State541(RunContext& c) {
  const bool open = c.Serial1.Open();
  if (open) {
    if (c.SavePortSettings) c.SavePortSettings();
    FactoryInstructions(c);
  }
  const std::string report = PortReport(c, open ? "Port is" : "Port did not");
  if (!open) {
    EndRun(c, RunEnd::PortNotOpened, report);
    OfferAnotherPort(c);
  }
  c.v.RunState = State::Idle;
  c.display.HistoryAdd(report);
}

void State99(RunContext& c) {
  OfferAnotherGo(c);
  const std::string text = "Timed out " + std::string(WaitText(c.v.WaitingFor));
  EndRunTimedOut(c, c.v.WaitingFor, text);
  c.display.HistoryAdd(text);
  c.display.Status(StatusLine::Progress, text);
  c.display.Prompt(Flow::Main, OperatorPrompt::None);
  c.v.RunState = State::Idle;
}

// The chosen file cannot be used; the operator chooses another one.
void Refused(RunContext& c, const std::string& text) {
  EndRun(c, RunEnd::Refused, text);
  c.display.Status(StatusLine::Port, text);
  c.v.RunState = State::Idle;
}

}  // namespace

bool PerformPortState(RunContext& c, State state) {
  switch (state) {
    case State::OpenPort: State5(c); return true;
    case State::AwaitPortOpen: State6(c); return true;
    case State::FactoryPortFailed: State9(c); return true;
    case State::PortReport: State10(c); return true;
    case State::FactoryInstructions: State541(c); return true;
    case State::TimedOut: State99(c); return true;
    case State::NoSuchFile: Refused(c, "File does not exist, choose another file"); return true;
    case State::UnknownExtension: Refused(c, UnknownExtensionText(c.v.FileExt.str())); return true;
    default: return false;
  }
}

}  // namespace tvu
