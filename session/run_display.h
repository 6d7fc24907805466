#pragma once
// What the operator should see while a run goes on, told in typed calls: the engine's states and
// the form's handlers call a RunDisplay and nothing else. The window's presenter turns the calls
// into the control models' captions, colours and buttons; the command line's printer turns them
// into its lines. Neither the engine nor the form knows how a call is shown.
#include <cstdint>
#include <string_view>

namespace tvu {

// The two flows a run belongs to: the main software upload and the factory bootstrap upload;
// each has its own panel and its own prompt line.
enum class Flow : std::uint8_t { Main, Factory };

// The panel the operator works in: the opening choices, the main upload, the factory upload.
enum class Panel : std::uint8_t { Opening, Main, Factory };

// The status lines of the panels.
enum class StatusLine : std::uint8_t {
  Port,         // the main panel's first line: the port, the input's preparation, a run's error
  File,         // the main panel's file line: the input, its conversion, the estimate, the file checksum
  Headline,     // the run panel's headline: upload done, complete, the checksums' verdict
  Step,         // the run panel's step line: the reboot wait, the query, the upload time
  Progress,     // the run panel's progress line: handshake, erase, failures
  FactoryTime,  // the factory panel's estimate
};

// How a status line is coloured: as it was, plain, informative, alarming, good news.
enum class Tone : std::uint8_t { Same, Plain, Info, Alarm, Good };

// What the operator is asked to do (or warned of). Each prompt has its own place in the flow's
// panel; None empties the flow's prompt line.
enum class OperatorPrompt : std::uint8_t {
  None,                 // nothing asked
  PowerOffThenStart,    // main: the unit must be off; Start Upload begins
  PowerUpNow,           // main: the upload has begun, power the unit up now; do not interrupt
  DoNotInterrupt,       // factory: the unit is being talked to
  ProgramComplete,      // main: the run is over; back to the start or close
  ClickClose,           // the upload was halted: close
  FitJumpers,           // factory: fit the bootstrap jumpers, power the unit up, then proceed
  FitConverterJumpers,  // the same on a converter, with the hint on the RS-232 jumper
  RemoveJumpers,        // factory: done; remove the jumpers, then upload the main software
  LineLostNextStep,     // main: the run ended on a lost line; check the cable, power the unit
                        // again, Repeat Upload
};

// What a transfer counts: the blocks of the block file or the boot block's lines.
enum class Transfer : std::uint8_t { Blocks, BootLines };

// What the operator is offered to do next. Start Upload sits in the run panel: it is there to
// click only while that panel is shown.
struct Offers {
  bool choose_file = false;    // an input can be chosen: the port is open
  bool start_upload = false;   // a block file is ready, no unit talked to yet
  bool go_on = false;          // the factory's jumper instructions are shown: proceed
  bool repeat_upload = false;  // the same block file again
  bool back_to_start = false;  // back to the opening panel
  friend bool operator==(const Offers&, const Offers&) = default;
};

class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  // A status line says `text` (empty: nothing), coloured by `tone`.
  virtual void Status(StatusLine line, std::string_view text, Tone tone = Tone::Same) = 0;
  // A status line keeps its text and takes `tone`.
  virtual void Tint(StatusLine line, Tone tone) = 0;
  // The operator is taken to `panel` (the main panel shows without its run panel).
  virtual void PanelShown(Panel panel) = 0;
  // The run panel is shown (a block file is ready or being made) or hidden.
  virtual void RunPanel(bool shown) = 0;
  // What the flow asks of the operator.
  virtual void Prompt(Flow flow, OperatorPrompt prompt) = 0;
  // The flow's prompt line is shown or hidden (the main warning shows once the unit answered).
  virtual void PromptShown(Flow flow, bool shown) = 0;
  // The history: a line added, all lines gone.
  virtual void HistoryAdd(std::string_view line) = 0;
  virtual void HistoryClear() = 0;
  // A transfer begins (`total` blocks; boot lines are not counted beforehand): its counter takes
  // a new last line of the history.
  virtual void TransferBegins(Transfer what, std::int32_t total) = 0;
  // Block `number` of `total` went out for the first time; boot line `number` went out.
  virtual void BlockProgress(std::int32_t number, std::int32_t total) = 0;
  virtual void LineProgress(std::int32_t number) = 0;
  // The block counter is no longer shown.
  virtual void ProgressHidden() = 0;
  // What the operator may do next (the whole set, each time it changes).
  virtual void Offered(const Offers& offers) = 0;
  // The line was lost in the block transfer: the run has waited `seconds` of `limit` for it.
  virtual void LineWait(int seconds, int limit) = 0;
  // The lost line came back after `seconds`.
  virtual void LineBack(double seconds) = 0;
  // The block file holds `blocks` blocks, to go at `baud`, with fast transfer or not: the
  // window says its own estimate of the upload's time; another display may give another or none.
  virtual void UploadSize(std::int32_t blocks, unsigned baud, bool fast) = 0;
};

}  // namespace tvu
