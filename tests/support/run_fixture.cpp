/*
 * Joins the test driver, the serial component and the engine into one run without threads or real
 * time: bytes a test injects come up through OnRxData into ReadMessage, and the engine is then
 * offered a step. RecordingEvents turns the run's callbacks into text lines that tests can
 * compare, and TempDir gives a test files of its own.
 */
#include "tests/support/run_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tvu::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tvu-test-XXXXXX").string();
  // mkdtemp fills in the X's inside tmpl and returns a pointer into that same buffer, so the name
  // is copied into path_ before tmpl goes. The slash added there lets File() join names by plain
  // concatenation.
  char* made = mkdtemp(tmpl.data());
  if (made == nullptr) std::abort();
  path_ = std::string(made) + "/";
}

TempDir::~TempDir() {
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream ss;
  // A missing file gives an empty string, just as an empty one does.
  ss << in.rdbuf();
  return ss.str();
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream out(File(name), std::ios::binary);
  out << content;
}

void RecordingEvents::StateEntered(State from, State to) {
  events.push_back("state " + std::to_string(StateNumber(from)) + ">" + std::to_string(StateNumber(to)));
}

void RecordingEvents::BlockSent(std::int32_t number, std::int32_t total) {
  events.push_back("sent " + std::to_string(number) + "/" + std::to_string(total));
}

void RecordingEvents::BlockResent(std::int32_t number, std::int32_t total, ResendReason why) {
  const char* reason = why == ResendReason::Requested ? "requested" : why == ResendReason::NoAnswer ? "no-answer"
                       : why == ResendReason::LineBack ? "line-back" : "unknown";
  events.push_back("resent " + std::to_string(number) + "/" + std::to_string(total) + " " + reason);
}

void RecordingEvents::ReplyReceived(std::string_view reply) { events.push_back("reply " + std::string(reply)); }

void RecordingEvents::Waiting(Wait what, int seconds, int limit) {
  events.push_back("waiting " + std::string(WaitText(what)) + " " + std::to_string(seconds) + "/" + std::to_string(limit));
}

void RecordingEvents::Finished(const RunOutcome& outcome) {
  events.push_back("finished " + std::string(RunEndName(outcome.end)));
  finished.push_back(outcome);
}

std::vector<std::string> RecordingEvents::With(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& e : events) {
    // rfind from position 0 can match only at the start, so "sent" does not pick up "resent 2/3
    // requested".
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

// Members are built in the header's order: driver and clock must stay declared before serial,
// capture and engine, which hold on to them.
RunFixture::RunFixture()
    : serial(driver, [this](const std::string& m) { boxes.push_back(m); }),
      capture(clock),
      c{v, presenter, serial, capture, clock, [this] { ++save_port_calls; }},
      engine(c) {
  c.flash_code = &flash_code;
  serial.SetDataBits(d8bit);
  serial.SetCheckParity(false);
  serial.SetMessageEndChar('\r');
  serial.SetNotifyErrors(neEvent);
  // As the window does: what arrived goes into RxText, and with fast transfer the block dialogue
  // may act on it at once.
  serial.OnRxData = [this](TSerial&) {
    ReadMessage(c);
    engine.StepOnMessage();
  };
  engine.ProcessMessages = [this] { driver.DeliverPending(); };
  engine.ReportError = [this](const std::string& m) { errors.push_back(m); };
  ui.CommPortBox.SelectIndex(0);
  ui.BaudRateBox.SelectIndex(0);
  v.MainUpload = true;
  v.ReplyTimeoutTicks = 8;
}

void RunFixture::OpenPort(std::uint16_t baud) {
  serial.SetBaudrate(baud);
  serial.SetPort(1);
  serial.SetOpen(true);
}

void RunFixture::Receive(const std::string& text) {
  driver.InjectRx(text);
  driver.DeliverPending();
}

std::string RunFixture::TakeWritten() {
  // written_seen marks how far earlier calls have read: with 10 bytes written and 6 seen, the last
  // 4 are returned. A test must not clear driver.written itself, or the mark would lie past its
  // end.
  std::string s(driver.written.begin() + static_cast<std::ptrdiff_t>(written_seen), driver.written.end());
  written_seen = driver.written.size();
  return s;
}

}  // namespace tvu::testing
