// The virtual unit's line, clock and power: what happens between the bytes.
#include "sim/virtual_unit.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "sim/unit_block.h"

namespace tvu::sim {

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::BootstrapLoader: return "bootstrap loader";
    case Phase::Loader1: return "loader 1";
    case Phase::Loader2: return "loader 2";
    case Phase::BootLines: return "boot block lines";
    case Phase::BootBlock: return "boot block";
    case Phase::Restarting: return "restarting";
    case Phase::Application: return "application";
    case Phase::Hung: return "hung";
  }
  return "?";
}

VirtualUnit::VirtualUnit(UnitOptions options)
    : options_(std::move(options)), rng_(options_.seed), flash_(kFlashSize, 0xFF) {
  PowerCycle();
  stats_.power_cycles = 0;  // the first power-up is not a cycle
}

void VirtualUnit::PowerCycle() {
  ++stats_.power_cycles;
  in_.clear();
  out_.clear();
  timers_.clear();
  in_free_ = now_;
  out_free_ = now_;
  frame_.clear();
  command_.clear();
  loader_bytes_.clear();
  loader_garbled_ = false;
  record_.clear();
  upper_address_ = 0;
  bad_answers_given_ = 0;
  app_line_.clear();
  if (options_.jumpers_fitted) {
    SetPhase(Phase::BootstrapLoader, 19200);
  } else {
    StartBootBlock();
  }
}

void VirtualUnit::SetJumpersFitted(bool fitted) { options_.jumpers_fitted = fitted; }

std::uint16_t VirtualUnit::FlashChecksum() const { return Sum16(flash_); }

double VirtualUnit::ByteMs(std::uint32_t baud) const {
  if (!options_.pacing || baud == 0) return 0;
  return 10000.0 / static_cast<double>(baud);
}

void VirtualUnit::Receive(const std::uint8_t* data, std::size_t n, std::uint32_t program_baud) {
  const double byte_ms = ByteMs(program_baud);
  double at = std::max(now_, in_free_);
  for (std::size_t i = 0; i < n; ++i) {
    at += byte_ms;
    in_.push_back({at, data[i], program_baud});
  }
  in_free_ = at;
  RunUntil(now_);  // without pacing the bytes are there at once
}

void VirtualUnit::Receive(std::string_view text, std::uint32_t program_baud) {
  Receive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), program_baud);
}

std::vector<std::uint8_t> VirtualUnit::Advance(double ms, std::uint32_t program_baud) {
  RunUntil(now_ + std::max(0.0, ms));
  std::vector<std::uint8_t> arrived;
  while (!out_.empty() && out_.front().done <= now_) {
    const OutByte b = out_.front();
    out_.pop_front();
    arrived.push_back(b.baud == program_baud ? b.value : Garble(b.value));
  }
  if (options_.flood) {
    // More than any line rate: what the program cannot take piles up at its side.
    constexpr std::size_t kFloodBytesPerCall = 64 * 1024;
    arrived.assign(kFloodBytesPerCall, '~');
  }
  return arrived;
}

double VirtualUnit::NextDueInMs() const {
  double due = std::numeric_limits<double>::infinity();
  if (!out_.empty()) due = out_.front().done;
  if (!in_.empty()) due = std::min(due, in_.back().at);
  for (const Timer& timer : timers_) due = std::min(due, timer.at);
  return std::max(0.0, due - now_);
}

void VirtualUnit::RunUntil(double t) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  for (;;) {
    const double next_in = in_.empty() ? kNever : in_.front().at;
    auto timer = std::min_element(timers_.begin(), timers_.end(),
                                  [](const Timer& a, const Timer& b) { return a.at < b.at; });
    const double next_timer = timer == timers_.end() ? kNever : timer->at;
    if (std::min(next_in, next_timer) > t) break;
    if (next_in <= next_timer) {
      now_ = std::max(now_, next_in);
      const InByte in = in_.front();
      in_.pop_front();
      ProcessInput(in);
    } else {
      now_ = std::max(now_, next_timer);
      const Timer fired = *timer;
      timers_.erase(timer);
      FireTimer(fired);
    }
  }
  now_ = std::max(now_, t);
}

void VirtualUnit::ProcessInput(const InByte& in) {
  // The boot block measures the speed of its first "U" itself; everyone else listens at a fixed
  // speed and hears noise from a sender at another one.
  if (phase_ == Phase::BootBlock && unit_baud_ == 0) {
    BootBlockByte(in.value, false, in.baud);
    return;
  }
  const bool garbled = in.baud != unit_baud_;
  const std::uint8_t value = garbled ? Garble(in.value) : in.value;
  if (garbled) ++stats_.garbled_bytes_in;
  switch (phase_) {
    case Phase::BootstrapLoader:
    case Phase::Loader1:
    case Phase::Loader2:
    case Phase::BootLines: LoaderByte(value, garbled); break;
    case Phase::BootBlock: BootBlockByte(value, garbled, in.baud); break;
    case Phase::Application: ApplicationByte(value, garbled); break;
    case Phase::Restarting:
    case Phase::Hung: break;
  }
}

void VirtualUnit::FireTimer(const Timer& timer) {
  if (timer.kind == TimerKind::Restart) {
    SetPhase(Phase::Application, 9600);
    app_line_.clear();
    return;
  }
  BootBlockTimer(timer);
}

void VirtualUnit::Send(std::string_view text) {
  for (char c : text) SendByte(static_cast<std::uint8_t>(c));
}

void VirtualUnit::SendByte(std::uint8_t value) {
  const double done = std::max(now_, out_free_) + ByteMs(unit_baud_);
  out_.push_back({done, value, unit_baud_});
  out_free_ = done;
}

void VirtualUnit::Schedule(TimerKind kind, double delay_ms, int arg) {
  timers_.push_back({now_ + std::max(0.0, delay_ms), kind, arg});
}

void VirtualUnit::Cancel(TimerKind kind) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [kind](const Timer& t) { return t.kind == kind; }),
                timers_.end());
}

void VirtualUnit::SetPhase(Phase phase, std::uint32_t baud) {
  phase_ = phase;
  unit_baud_ = baud;
  std::ostringstream text;
  text << "phase: " << PhaseName(phase);
  if (baud != 0) text << " at " << baud << " baud";
  Event(text.str());
}

void VirtualUnit::Event(const std::string& text) {
  if (sink_) sink_(now_, text);
}

std::uint8_t VirtualUnit::Garble(std::uint8_t value) {
  // A byte framed at the wrong speed: noise with the high bit set, so it never forms a text the
  // program waits for, never equals the byte sent and never looks like an identification byte.
  for (;;) {
    const auto noise = static_cast<std::uint8_t>(0x80u | (rng_() & 0x7Fu));
    if (noise != value && noise != 0xB5 && noise != 0xD5) return noise;
  }
}

bool VirtualUnit::Chance(double probability) {
  if (probability <= 0) return false;
  // Straight from the generator's 32 bits, so a seed gives the same run with any library.
  return static_cast<double>(rng_()) / 4294967296.0 < probability;
}

}  // namespace tvu::sim
