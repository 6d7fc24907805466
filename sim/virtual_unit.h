#pragma once
// A virtual unit: the far end of the serial line, as the program meets it.
//
// After power-up the unit runs its boot block (or, with the jumpers fitted, the C161's on-chip
// bootstrap loader), then, after a finished upload, its application. Everything runs in virtual
// time: the host hands over the bytes the program wrote (Receive) and moves the clock on
// (Advance), which returns the bytes that reach the program in that time.
//
// The line model: with pacing on, every byte takes 10 bits at its speed in both directions, so a
// block is judged only once its last byte has had time to arrive. Each side of the line has a
// speed; a byte sent at one speed and read at another arrives garbled (always a byte with the high
// bit set, never the byte sent and never an identification byte), so a speed mistake in the
// program shows as a failed run, not as a lucky one.
//
// What the unit speaks:
// - Boot block: autobauds on the first "U" at 38400 or 57600 baud and answers "READY" CR; further
//   "U" are ignored. "GO" CR: "ERASING..." CR, after erase_ms "ERASE COMPLETE" CR and "SEND BLOCK" CR;
//   each erase error asked for comes first, one erase_ms after the line before it, as a failed
//   sector is reported when its erase has run its time. Then 135-byte blocks: a good one is written to
//   flash and answered "SEND BLOCK" CR; a bad address or checksum is answered "RESEND BLOCK" CR
//   once the line has gone idle for frame_gap_ms (so the leftovers of a damaged block never stick
//   to the next one); a block that stops half-way is dropped after frame_gap_ms of silence and
//   asked for again the same way. A line that does not start with an address digit is a command:
//   With block_write_ms the good block is first written into flash for that long (what comes
//   meanwhile is lost) and then asked for with "SEND BLOCK" CR.
//   "UPLOAD DONE" CR gets "THANK YOU" CR and the unit restarts (restart_ms) into the
//   application; any other command gets "INVALID START" CR.
// - Application at 9600 baud: "<0000/SWR?" CR -> ">0000/SWR=<version>" CR LF;
//   "<0000/FCS?" CR -> ">0000/FCS=Boot:xxxx Main:yyyy" CR LF, yyyy the sum of all 4 MiB of flash
//   modulo 65536. Other lines get no answer.
// - Bootstrap loader at 19200 baud: a zero byte gets the identification byte; then 32 bytes of
//   Loader 1 (answer 0x22), 172 bytes of Loader 2 (answer "U"), then records
//   0x00 count addr_hi addr_lo data..., 0x04 upper, 0x01 (end); every record but the end is
//   answered with the two's complement of the 8-bit sum of its bytes. After the end record the
//   received boot block runs (autobaud again) and the main upload follows. A loader that does not
//   match, or an unknown record type, leaves the chip hung until it is power-cycled.
//
// Flash is programmed the way flash is: a write can only clear bits, the erase sets every byte to
// 0xFF. It keeps its contents over a power cycle.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/line_end.h"
#include "sim/unit_options.h"

namespace tvu::sim {

enum class Phase {
  BootstrapLoader,  // the C161 waits for its zero byte
  Loader1,          // taking the 32 bytes of Loader 1
  Loader2,          // Loader 1 runs and takes the 172 bytes of Loader 2
  BootLines,        // Loader 2 takes the boot block records
  BootBlock,        // the boot block: handshake, erase, blocks
  Restarting,       // after "THANK YOU", until the application runs
  Application,      // the unit's application answers remote-control commands at 9600 baud
  Hung,             // the chip ran something it should not have; only a power cycle helps
};

const char* PhaseName(Phase phase);

struct UnitStats {
  int power_cycles = 0;
  int u_received = 0;           // "U" bytes taken by the boot block (the handshake one included)
  int erases = 0;
  int blocks_received = 0;      // complete blocks, resends included
  int blocks_accepted = 0;      // written to flash and answered "SEND BLOCK"
  int resends_requested = 0;    // "RESEND BLOCK" answers (dropped ones included)
  int bad_checksums = 0;
  int bad_addresses = 0;
  int partial_blocks = 0;       // blocks dropped because the line went idle before their end
  int corrupted_blocks = 0;     // blocks damaged on the line by a fault
  int replies_dropped = 0;      // block answers lost on the line by a fault
  int garbled_bytes_in = 0;     // bytes that reached the unit at a speed other than its own
  int blocks_unasked = 0;       // blocks that began before a request for them had reached the program
                                // (a resend after a lost answer is one)
  int bytes_while_writing = 0;  // bytes lost because they came while a block was written into flash
  int uploads_done = 0;         // "UPLOAD DONE" answered "THANK YOU"
  int uploads_failed = 0;       // blocks answered "UPLOAD FAILED"
  int swr_queries = 0;
  int fcs_queries = 0;
  int boot_lines_accepted = 0;  // loader records answered with their checksum (end record not counted)
  int bad_line_answers = 0;
};

// When a block began to arrive, beside when the unit's request for it had completely reached
// the program (negative: no request was outstanding).
struct BlockArrival {
  double began_ms;
  double asked_ms;
};

class VirtualUnit : public LineEnd {
 public:
  // Receives one line of the unit's event log, with the virtual time it happened at.
  using EventSink = std::function<void(double at_ms, const std::string& text)>;

  // The unit is powered up at virtual time 0.
  explicit VirtualUnit(UnitOptions options = {});

  // Bytes the program wrote, sent at the speed its port is set to now. With pacing they arrive
  // one after the other, 10 bits each, starting now or when the previous bytes have arrived.
  void Receive(const std::uint8_t* data, std::size_t n, std::uint32_t program_baud) override;
  void Receive(std::string_view text, std::uint32_t program_baud);

  // Moves virtual time on by `ms`; returns the bytes that have completely reached the program in
  // that time, read at the speed its port is set to now.
  std::vector<std::uint8_t> Advance(double ms, std::uint32_t program_baud) override;
  // The next byte to reach the program, the next timer, or the last of the program's bytes to
  // arrive (its answer, if any, is made then), whichever comes first.
  double NextDueInMs() const override;

  // The operator switches the unit off and on: everything on the line and in progress is lost,
  // the flash and the bootstrapped boot block stay.
  void PowerCycle() override;
  // Fitting or removing the jumpers takes effect at the next power cycle.
  void SetJumpersFitted(bool fitted);
  // The unit as an earlier upload of these upload blocks (an upload block file, its trailer after
  // them) left it: the flash erased and the good blocks written, as the boot block writes them,
  // and the application running. Returns the number of blocks written.
  int RunFlashedWith(const std::vector<std::uint8_t>& blocks);

  const std::vector<std::uint8_t>& Flash() const { return flash_; }
  // The true sum of all flash bytes modulo 65536 (what "FCS?" reports without a fault).
  std::uint16_t FlashChecksum() const;
  // The boot block as Loader 2 received it: linear address -> byte.
  const std::map<std::uint32_t, std::uint8_t>& BootBlockImage() const { return boot_image_; }

  Phase phase() const { return phase_; }
  // The speed the unit uses now; 0 while the boot block waits for the "U" to autobaud on.
  std::uint32_t unit_baud() const { return unit_baud_; }
  double now_ms() const { return now_; }
  const UnitStats& stats() const { return stats_; }
  // Every block (or piece of one) that began to arrive at the boot block since it last started
  // (power-up or bootstrap), in order.
  const std::vector<BlockArrival>& block_arrivals() const { return block_arrivals_; }
  const UnitOptions& options() const { return options_; }

  void SetEventSink(EventSink sink) { sink_ = std::move(sink); }

 private:
  enum class BootStep { AwaitU, AwaitGo, Erasing, TakingBlocks, Writing, Draining, Finished };
  enum class TimerKind { EraseError, EraseComplete, Restart, FrameGap, BlockWritten };
  struct InByte {
    double at;
    std::uint8_t value;
    std::uint32_t baud;
  };
  struct OutByte {
    double done;
    std::uint8_t value;
    std::uint32_t baud;
  };
  struct Timer {
    double at;
    TimerKind kind;
    int arg;
  };

  // Line and time (virtual_unit.cpp).
  void RunUntil(double t);
  void ProcessInput(const InByte& in);
  void FireTimer(const Timer& timer);
  void Send(std::string_view text);
  void SendByte(std::uint8_t value);
  void Schedule(TimerKind kind, double delay_ms, int arg = 0);
  void Cancel(TimerKind kind);
  void SetPhase(Phase phase, std::uint32_t baud);
  void Event(const std::string& text);
  std::uint8_t Garble(std::uint8_t value);
  bool Chance(double probability);
  double ByteMs(std::uint32_t baud) const;

  // Boot block (unit_boot_block.cpp).
  void StartBootBlock();
  void BootBlockByte(std::uint8_t value, bool garbled, std::uint32_t baud);
  void BootBlockCommand(const std::string& line);
  void BootBlockTimer(const Timer& timer);
  void TakeBlock();
  void Drain();
  void AnswerBlock(std::string_view text);
  void AskForBlock(std::string_view text);
  void BlockBegins(std::uint32_t baud);

  // Bootstrap loader and its two loaders (unit_bootstrap_loader.cpp).
  void LoaderByte(std::uint8_t value, bool garbled);
  void LoaderComplete(int which);
  void TakeRecord();

  // Application (unit_application.cpp).
  void ApplicationByte(std::uint8_t value, bool garbled);
  void ApplicationLine(const std::string& line);

  UnitOptions options_;
  std::mt19937 rng_;
  EventSink sink_;
  UnitStats stats_;

  double now_ = 0;
  std::deque<InByte> in_;        // ordered by arrival
  double in_free_ = 0;           // when the program's last byte has arrived
  std::deque<OutByte> out_;      // ordered by arrival at the program
  double out_free_ = 0;          // when the unit's last byte is on the program's side
  std::vector<Timer> timers_;

  Phase phase_ = Phase::BootBlock;
  std::uint32_t unit_baud_ = 0;
  std::vector<std::uint8_t> flash_;
  std::map<std::uint32_t, std::uint8_t> boot_image_;

  // Boot block.
  BootStep step_ = BootStep::AwaitU;
  std::vector<std::uint8_t> frame_;  // the block or command line being received
  bool frame_is_block_ = false;
  std::string command_;              // the line awaited before "GO"
  int block_answers_ = 0;            // answers to blocks so far, for the dropped-reply fault
  bool corrupt_done_ = false;
  bool drop_done_ = false;
  double request_done_ = -1;         // when the outstanding request reaches the program; -1: none
  std::vector<BlockArrival> block_arrivals_;

  // Bootstrap loader.
  std::vector<std::uint8_t> loader_bytes_;
  bool loader_garbled_ = false;
  std::vector<std::uint8_t> record_;
  std::uint8_t upper_address_ = 0;
  int bad_answers_given_ = 0;

  // Application.
  std::string app_line_;
};

}  // namespace tvu::sim
