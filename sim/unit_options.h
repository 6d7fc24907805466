#pragma once
// How a virtual unit behaves: its start-up, its timing and the faults it shows. Every fault is a
// plain field, so a test or the command line switches it on by setting it. All randomness comes
// from `seed`, so the same options and the same traffic give the same run.
#include <cstdint>
#include <string>
#include <vector>

namespace tvu::sim {

struct UnitOptions {
  // Start-up and timing.
  bool jumpers_fitted = false;       // power-up into the C161's bootstrap loader, not the boot block
  std::uint8_t ident_byte = 0xD5;    // the chip's identification byte (0xB5 for the other stepping)
  bool pacing = true;                // every byte takes 10 bits at the line speed, both ways
  double erase_ms = 300;             // the boot block's flash erase (once more for each erase error)
  double restart_ms = 1500;          // from "THANK YOU" to the application answering at 9600 baud
  double frame_gap_ms = 100;         // line idle time after which the boot block drops a partial block
  double block_write_ms = 0;         // the boot block writes a good block into flash before it asks for
                                     // the next; bytes that come meanwhile are lost
  double adapter_latency_ms = 0;     // a USB adapter between unit and program holds the unit's bytes
                                     // this long (or until 62 collect); 0: none
  bool adapter_refuses_low_latency = false;  // its driver refuses the program's low-latency request
                                     // (taken, it sets the timer to 1 ms)
  std::string software_version = "1.01";
  std::uint16_t boot_checksum = 0x7E21;  // "Boot:" checksum until a boot block has been bootstrapped
  std::uint32_t seed = 1;

  // Faults of the main upload. Block counts are 1-based and count every complete block that
  // reaches the boot block, resends included.
  int corrupt_block_n = 0;           // that block arrives with one byte damaged (once)
  double corrupt_fraction = 0;       // or every block with this probability
  int corrupt_every = 0;             // or every n-th block (a cable that goes bad: 3 damages every third)
  int drop_reply_n = 0;              // the answer to that block is lost on the line (once)
  double drop_fraction = 0;          // or every block answer with this probability
  int erase_errors = 0;              // "ERASE ERROR: ..." and "BLOCK BASE INDEX: ..." pairs during the
                                     // erase, one erase time apart
  int fail_upload_at_block = 0;      // that block is answered "UPLOAD FAILED" and not written
  int unknown_line_at_block = 0;     // that block is answered with a line the program does not know
  int silent_at_block = 0;           // the unit hangs when that block arrives (once): it answers
                                     // nothing more until it is power-cycled
  bool silent_application = false;   // the application never answers
  int silent_from_block = 0;         // from that block on the boot block answers nothing (it hung)
  // A babbling line: in place of everything it would say, the unit sends filler bytes ('~', never
  // a line end) without pause, as fast as the program's side takes them, whatever the pacing.
  bool flood = false;
  bool wrong_flash_checksum = false; // "FCS?" reports the main checksum off by one

  // Faults of the factory bootstrap. Boot block line counts are 1-based.
  bool silent_chip = false;          // the bootstrap loader never answers the zero byte
  bool wrong_ident = false;          // it answers with a byte that is no identification byte
  int wrong_loader_answer = 0;       // 1 or 2: that loader acknowledges with a wrong byte
  int bad_line_answer_line = 0;      // that boot block line is answered wrongly ...
  int bad_line_answer_times = 0;     // ... this many times (then rightly)
  int never_answer_line = 0;         // that boot block line is never answered (the loader hangs)
  std::vector<std::uint8_t> loader1; // the expected Loader 1 (empty: any 32 bytes run)
  std::vector<std::uint8_t> loader2; // the expected Loader 2 (empty: any 172 bytes run)
};

}  // namespace tvu::sim
