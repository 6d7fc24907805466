#pragma once
// --events: the run told as one JSON object a line on standard output, for programs that wrap
// tvuflash (a factory screen, a test executive). Every object has "schema" (the stream's version,
// docs/events.schema.json), "event" and "time"; the events, in order: "begin" (kind, input, port),
// "phase" at each change of the run's phase, "progress" (at most a few a second, and the last
// block always), "resend", "line-lost" and "line-back", "end" with the record. It is a view of
// the run's events beside the printed one, which it passes everything on to.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/phases.h"
#include "record/run_record.h"
#include "session/run_events.h"

namespace tvu {

inline constexpr const char* kEventsSchema = "tvuflash-events/1";

class EventStream : public RunEvents {
 public:
  // `port_label` names the port in every event (the station's many ports; empty: left out).
  EventStream(std::ostream& out, std::string port_label = {});
  void SetNext(RunEvents* next) { next_ = next; }

  // The run's setup: "begin" comes before any other event, from it. The record's fields must
  // outlive the stream.
  void Prepare(const RecordSetup* setup) { setup_ = setup; }
  // Makes sure "begin" is out (the unit's run starts now).
  void Begin();
  void End(const nlohmann::ordered_json& record);

  void StateEntered(State from, State to) override;
  void BlockSent(std::int32_t number, std::int32_t total) override;
  void BlockResent(std::int32_t number, std::int32_t total, ResendReason why) override;
  void ReplyReceived(std::string_view reply) override;
  void Waiting(Wait what, int seconds, int limit) override;
  void LineWaiting(int seconds, int limit) override;
  void LineBack(double seconds) override;
  void Finished(const RunOutcome& outcome) override;

 private:
  void Emit(nlohmann::ordered_json event);
  std::ostream& out_;
  const std::string port_;
  RunEvents* next_ = nullptr;
  const RecordSetup* setup_ = nullptr;
  bool begun_ = false;
  Phase phase_ = Phase::Idle;
  std::chrono::steady_clock::time_point last_progress_{};
};

// The phase's word in the stream: "opening-port", "transferring", ...
const char* PhaseWord(Phase phase);

}  // namespace tvu
