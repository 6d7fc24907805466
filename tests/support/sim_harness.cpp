/*
 * Runs the whole window against a simulated unit on a manual clock, with an optional break of the
 * line inside a block. The program's writes go through Write to the far end; Pass moves the clock
 * and the units on, then hands their answers to the driver. TicksUntilIdle drives both by calling
 * the window's timer, whose ProcessMessages hook is Deliver. Tests prepare an upload or a factory
 * run first, start it, then ask for its outcome. Firmware files and fault mixes come from seeded
 * generators, so a failing case can be repeated.
 */
#include "tests/support/sim_harness.h"

#include <algorithm>
#include <cstdio>

#include "sim/unit_block.h"

namespace tvu::testing {
namespace {

void HexRecord(std::FILE* f, int type, unsigned address, const std::uint8_t* data, int n) {
  // Only the low byte of the sum counts, so the address needs no mask here: for 0x12340 the high
  // part adds 0x123, which leaves the same low byte as 0x23.
  unsigned sum = static_cast<unsigned>(n) + (address >> 8) + (address & 0xFF) + static_cast<unsigned>(type);
  std::fprintf(f, ":%02X%04X%02X", n, address & 0xFFFF, type);
  for (int i = 0; i < n; ++i) {
    std::fprintf(f, "%02X", data[i]);
    sum += data[i];
  }
  // The checksum brings the record's bytes to 0 modulo 256: the end record sums to 1 and gets FF.
  // The outer mask turns 0x100 into 00 when the sum's low byte is already 0.
  std::fprintf(f, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

}  // namespace

Firmware WriteHexFirmware(const std::string& path, int blocks, std::uint32_t seed) {
  Firmware fw;
  // 4 MiB is 32,768 records of 128 bytes; what is not chosen below stays 0xFF in the image and is
  // left out of the file.
  fw.image.assign(4u << 20, 0xFF);
  std::mt19937 rng(seed);
  // Pick `blocks` distinct records of the 32,768, in ascending order.
  std::vector<int> chosen;
  if (blocks >= 32768) {
    for (int i = 0; i < 32768; ++i) chosen.push_back(i);
  } else {
    std::vector<bool> used(32768, false);
    int start = static_cast<int>(rng() % 32768);
    for (int placed = 0; placed < blocks;) {
      // Mostly runs of consecutive records, as firmware is, with a jump now and then.
      if (rng() % 50 == 0) start = static_cast<int>(rng() % 32768);
      // Only a record not yet used counts as placed, so the loop ends with exactly `blocks`
      // distinct ones; fewer than 32,768 are asked for here, so a free one is always left.
      if (!used[static_cast<std::size_t>(start)]) {
        used[static_cast<std::size_t>(start)] = true;
        ++placed;
      }
      start = (start + 1) % 32768;
    }
    for (int i = 0; i < 32768; ++i) {
      if (used[static_cast<std::size_t>(i)]) chosen.push_back(i);
    }
  }
  for (const int r : chosen) {
    for (int i = 0; i < 128; ++i) fw.image[static_cast<std::size_t>(r) * 128 + i] = static_cast<std::uint8_t>(rng());
    fw.image[static_cast<std::size_t>(r) * 128] = 0x00;  // never an erased record
  }
  fw.records = static_cast<int>(chosen.size());

  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Base 0 holds until a type 4 record changes it, so the first 64 KiB need none. Record 512
  // starts at 0x10000 and brings the base bytes 00 01; ascending order keeps it to one base record
  // for each 64 KiB in use.
  unsigned upper = 0;
  for (const int r : chosen) {
    const unsigned address = static_cast<unsigned>(r) * 128;
    if ((address >> 16) != upper) {
      upper = address >> 16;
      const std::uint8_t base[2] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
      HexRecord(f, 4, 0, base, 2);
    }
    for (unsigned off = 0; off < 128; off += 16) HexRecord(f, 0, address + off, &fw.image[address + off], 16);
  }
  HexRecord(f, 1, 0, nullptr, 0);
  std::fclose(f);
  return fw;
}

// Each fault is drawn on its own, so several can meet in one run; pick < 4 is a 40% chance. The
// order of the draws is part of what a seed means: a draw added or moved changes the options that
// follow it.
sim::UnitOptions RandomFaults(std::mt19937& rng, int blocks) {
  sim::UnitOptions o;
  o.seed = static_cast<std::uint32_t>(rng());
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<double> fraction(0.0, 0.3);
  // With 10 blocks the numbers drawn run from 1 to 12, so a fault may also name a block past the
  // last one.
  const int block_span = std::max(1, blocks + 2);
  if (pick(rng) < 4) o.corrupt_fraction = fraction(rng);
  if (pick(rng) < 2) o.corrupt_block_n = 1 + static_cast<int>(rng() % block_span);
  if (pick(rng) < 2) o.drop_reply_n = 1 + static_cast<int>(rng() % block_span);
  if (pick(rng) < 1) o.drop_fraction = fraction(rng) / 3;
  if (pick(rng) < 2) o.erase_errors = 1 + static_cast<int>(rng() % 6);
  if (pick(rng) < 1) o.fail_upload_at_block = 1 + static_cast<int>(rng() % block_span);
  if (pick(rng) < 1) o.unknown_line_at_block = 1 + static_cast<int>(rng() % block_span);
  if (pick(rng) < 1) o.silent_application = true;
  if (pick(rng) < 1) o.wrong_flash_checksum = true;
  o.pacing = pick(rng) < 5;
  return o;
}

SimulatedRun::SimulatedRun(sim::UnitOptions unit_options, bool connect_unit, SimMode mode)
    : unit(unit_options),
      connect_unit_(connect_unit),
      every_ms_(mode.every_ms || mode.fast_transfer),
      tick_ms_(mode.tick_ms) {
  Form1Setup setup;
  setup.fast_transfer = mode.fast_transfer;
  setup.driver = &driver;
  setup.clock = &clock;
  setup.program_path = "/nonexistent/tvuflash";
  setup.data_dir_override = dir.path();
  setup.settings_dir = dir.path();
  setup.limits = mode.limits;
  form = std::make_unique<TForm1>(setup);
  form->ShowError = [this](const std::string& m) { errors.push_back(m); };
  form->ProcessMessages = [this] { Deliver(); };
  // Plays the operator in the file dialogue: it enters choice_ and presses OK before returning, so
  // choice_ must be set before the click that opens it.
  form->ShowForm2Modal = [this] {
    form->Form2->Show();
    form->Form2->FileNameBox.SetText(choice_);
    form->Form2->BtnOKClick();
  };
  if (connect_unit_) {
    driver.on_write = [this](const std::uint8_t* data, std::size_t n) { Write(data, n); };
  }
  form->FormActivate();
}

void SimulatedRun::DropLine(LineDrop drop) { drop_ = std::move(drop); }

void SimulatedRun::Write(const std::uint8_t* data, std::size_t n) {
  if (line_down_) return;
  // With no drop planned, or once it has happened, writes go through whole; a run has one drop at
  // most.
  if (!drop_ || dropped_) {
    far_end_->Receive(data, n, driver.CurrentBaud());
    return;
  }
  // The program writes a block byte by byte from its block buffer: a write of that buffer's first
  // byte, an address digit, begins one.
  const auto& block = form->v.BlockBuffer;
  for (std::size_t i = 0; i < n && !line_down_; ++i) {
    if (block_pos_ == 0 && sim::IsBlockHexDigit(data[i]) && data[i] == block[0]) {
      block_pos_ = 1;
      // Block writes are counted from 1, and a block sent again counts again. The callback gives
      // the offset of the first byte to lose, or nothing to let this block through.
      cut_at_ = drop_->cut(++block_writes_, block.data());
    } else if (block_pos_ > 0) {
      ++block_pos_;
    }
    // block_pos_ already includes this byte, so its offset is one less. A cut at 10 lets offsets 0
    // to 9 through and loses the rest; a cut at 0 loses the whole block.
    if (block_pos_ > 0 && cut_at_ && block_pos_ - 1 == *cut_at_) {
      dropped_ = true;
      line_down_ = true;
      bytes_before_drop_ = *cut_at_;
      back_at_ = clock.SteadySeconds() + drop_->gap_ms / 1000.0;
      driver.LoseLine();
      // Opening COM1 again fails until Pass finds the gap over and takes this entry out.
      driver.open_failures["COM1"] = IE_HARDWARE;
      return;
    }
    far_end_->Receive(&data[i], 1, driver.CurrentBaud());
    if (block_pos_ == sim::kBlockSize) block_pos_ = 0;
  }
}

void SimulatedRun::Pass(double ms) {
  clock.AdvanceSeconds(ms / 1000.0);
  // Checked before the units advance, so bytes sent in the pass that ends the gap already get
  // through.
  if (line_down_ && clock.SteadySeconds() >= back_at_) {
    line_down_ = false;
    driver.open_failures.erase("COM1");
    // The line may come back on another unit; the first one's clock still runs on, but its bytes
    // are dropped.
    if (drop_->back_on != nullptr) far_end_ = drop_->back_on;
  }
  // While the line is down the units' clocks go on, and what they send is lost.
  auto bytes = far_end_->Advance(ms, driver.CurrentBaud());
  if (far_end_ != &unit) unit.Advance(ms, driver.CurrentBaud());
  if (line_down_) bytes.clear();
  if (connect_unit_ && !bytes.empty() && driver.is_open) driver.InjectRx(bytes);
  driver.DeliverPending();
  if (unit.stats().uploads_done > 0) {
    max_baud_seen_after_thank_you = std::max(max_baud_seen_after_thank_you, driver.CurrentBaud());
  }
}

// The tick's own share of its period: all of it, or the last millisecond when the others passed
// between ticks.
void SimulatedRun::Deliver() { Pass(every_ms_ ? 1.0 : tick_ms_); }

int SimulatedRun::TicksUntilIdle(int tick_limit) {
  int n = 0;
  do {
    if (every_ms_) {
      // With a 50 ms tick, 49 passes go by here and Deliver makes the last one inside the tick, so
      // the period still adds up to 50.
      for (int ms = 1; ms < tick_ms_; ++ms) Pass(1.0);
    }
    form->Timer1Timer();
    ++n;
  } while (form->v.RunState != State::Idle && n < tick_limit);
  // At least one tick is made, even from Idle. A result equal to tick_limit may mean the run never
  // ended, so callers should check the outcome too.
  return n;
}

bool SimulatedRun::PrepareUpload(const std::string& input, std::uint16_t baud) {
  form->ui.BaudRateBox.SelectText(std::to_string(baud));
  if (!form->Guarded([this] { form->Btn2UploadClick(); })) return false;
  TicksUntilIdle(100);
  if (!form->ui.BtnChooseFile.visible) return false;
  choice_ = input;
  if (!form->Guarded([this] { form->BtnChooseFileClick(); })) return false;
  TicksUntilIdle(100);
  // True only when the window offers the start button, which Upload then presses.
  return form->ui.RunBox.visible && form->ui.BtnStartRun.visible;
}

int SimulatedRun::Upload(int tick_limit) {
  form->Guarded([this] { form->BtnStartRunClick(); });
  return TicksUntilIdle(tick_limit);
}

bool SimulatedRun::PrepareFactory() {
  if (!form->Guarded([this] { form->BtnBootClick(); })) return false;
  TicksUntilIdle(100);
  return form->ui.BtnGoOn.visible;
}

int SimulatedRun::Factory(int tick_limit) {
  form->Guarded([this] { form->BtnGoOnClick(); });
  return TicksUntilIdle(tick_limit);
}

bool SimulatedRun::Succeeded() const { return form->v.Outcome.succeeded(); }

// False for a run that has not ended, that succeeded or that left no message; otherwise a label or
// a history line must equal the message in full.
bool SimulatedRun::FailureShown() const {
  const RunOutcome& o = form->v.Outcome;
  if (!o.ended() || o.succeeded() || o.message.empty()) return false;
  // The failure the outcome records is what the operator reads.
  const Form1Controls& ui = form->ui;
  for (const TLabel* l : {&ui.Label2, &ui.Label12, &ui.Label15}) {
    if (l->caption == o.message) return true;
  }
  for (const auto& line : ui.FUpHist.lines) {
    if (line == o.message) return true;
  }
  return false;
}

}  // namespace tvu::testing
