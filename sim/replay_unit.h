#pragma once
// A captured session played back as the unit: each of the program's requests is compared, byte
// for byte, with the one the log has next, and once it is whole the unit's answer from the log
// is sent, its pieces as far apart in the program's ticks as the log shows them. A request that
// departs from the log is reported with the log's line; from then on the unit says nothing.
// Where the log has the line lost, the line drops for as long as the log says it was away, and
// the unit's text after the return waits until the program has its port open again.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/capture_script.h"
#include "sim/line_end.h"

namespace tvu::sim {

class ReplayUnit : public LineEnd {
 public:
  // Receives the replay's reports: the log played to its end, a request that departs from it.
  using Report = std::function<void(const std::string& text)>;

  // `tick_ms`: the program's timer, by which the log's ticks between answers are counted.
  explicit ReplayUnit(ReplayScript script, double tick_ms = 50);

  void Receive(const std::uint8_t* data, std::size_t n, std::uint32_t program_baud) override;
  std::vector<std::uint8_t> Advance(double ms, std::uint32_t program_baud) override;
  // Starts the session again from its first request.
  void PowerCycle() override;
  std::optional<double> TakeLineDrop() override;
  void LineReopened() override;

  void SetReport(Report report) { report_ = std::move(report); }

  bool departed() const { return departed_; }
  // The replay has nothing more to do: the program departed from the capture, or every request
  // came, every answer went, and the session has gone on as long after its last request as in
  // the capture (a time-out the program waits for, a line that stays away) and a little more.
  bool Over() const;
  // Requests matched so far, of how many.
  std::size_t requests_matched() const { return next_; }
  std::size_t requests() const { return script_.steps.size(); }
  // The log's line where the line was first lost; 0: it never was.
  int first_drop_line() const { return script_.first_drop_line; }

 private:
  void Answer(const std::vector<ReplayChunk>& chunks);
  void Depart(std::uint8_t got);
  void Say(const std::string& text);

  ReplayScript script_;
  double tick_ms_;
  Report report_;
  double now_ = 0;
  std::size_t next_ = 0;    // the request awaited
  std::size_t matched_ = 0; // its bytes received so far
  bool departed_ = false;
  bool past_end_ = false;   // the program went on after the log's last request
  struct Pending {
    double at;
    std::string bytes;
    bool line_drop = false;
    double gap_ms = 0;
  };
  std::deque<Pending> out_;
  std::optional<double> drop_due_;  // the line's drop, for the host to take
  bool line_away_ = false;          // from the drop until the program has its port open again
  double back_at_ = 0;              // when the log's line came back, on this clock
  double played_at_ = -1;           // when the last answer went; negative: not yet
};

// A byte string as the log would show it: printable characters, "[cr]", "[lf]", <xx> for others.
std::string ShowBytes(const std::string& bytes, std::size_t max = 40);

}  // namespace tvu::sim
