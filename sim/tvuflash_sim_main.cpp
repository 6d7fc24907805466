// tvuflash-sim: a virtual unit on a pseudo-terminal, for demos, end-to-end tests and training.
//
// Prints the device path on stdout, logs what the unit does on stderr, power-cycles the unit on
// SIGUSR1 (or by itself after each run with --next-unit-after), takes the bootstrap jumpers off (or
// fits them) and power-cycles on SIGUSR2, and ends
// on SIGINT or SIGTERM. Its loop is its own (ppoll on the pty's master and the signal pipe, a tick
// of a few milliseconds for the unit's clock): no Qt.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/capture_file.h"
#include "sim/capture_script.h"
#include "sim/next_unit.h"
#include "sim/pty_line.h"
#include "sim/replay_unit.h"
#include "tvu_build_info.h"
#include "sim/unit_block.h"

namespace {

// The handler writes to [1] and the main loop polls [0], so that the work a signal asks for is
// done in the loop and not in the handler.
int g_signal_pipe[2] = {-1, -1};
// Set by SIGINT and SIGTERM: the capture log's reading looks at it, the loop reads the pipe.
volatile std::sig_atomic_t g_end_asked = 0;

// May interrupt the program anywhere, so it does no more than set a flag and write one byte, the
// signal's number. errno is put back because the interrupted code may be about to look at it.
void OnSignal(int signal_number) {
  const int saved = errno;
  if (signal_number == SIGINT || signal_number == SIGTERM) g_end_asked = 1;
  const auto byte = static_cast<unsigned char>(signal_number);
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
  errno = saved;
}

// The socket pair has to exist before the first handler is installed, as the handler writes to it.
// On failure errno still tells the reason, and main prints it.
bool InstallSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) {
    if (::sigaction(s, &action, nullptr) != 0) return false;
  }
  return true;
}

// Two digits make a byte: "C0A8" gives C0 and A8. Empty text, as from an option not given, gives
// an empty vector. The exception std::stoul throws on text such as "zz" goes up to main, which
// ends with status 2.
std::vector<std::uint8_t> HexBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Replaces an old symlink (never a file that is something else).
bool MakeLink(const std::string& link, const std::string& target, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status looks at the link itself and not at its target, so a link left over from a pty
  // that has since gone is still found and replaced.
  const fs::file_status status = fs::symlink_status(link, ec);
  if (fs::exists(status)) {
    if (!fs::is_symlink(status)) {
      *error = link + " exists and is not a symbolic link";
      return false;
    }
    fs::remove(link, ec);
  }
  // Creating a link fails where the name is taken, hence the removal above. This call sets ec
  // anew, so an old link that could not be removed shows up here as the error.
  fs::create_symlink(target, link, ec);
  if (ec) {
    *error = link + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

// The order of the setup matters: signals come before the capture is read, so that reading can be
// stopped, and the pty before the link, which needs its path. Status 2 stands for a usage mistake
// or a capture that cannot be replayed, 1 for a failure of the system, of --link at the start or
// of a replay that departed, 0 for the rest.
int main(int argc, char** argv) {
  // Most options write straight into this struct, whose initial values are the defaults the help
  // shows. The locals below hold what has to be converted or does not belong to the unit.
  tvu::sim::UnitOptions o;
  std::string link, loader1_hex, loader2_hex, dump_flash, replay;
  int replay_session = 0;
  int relink_after_block = 0;
  double relink_gap = 2;
  std::size_t relink_cut = 0;
  bool ident_b5 = false, no_pacing = false;
  double next_unit_after = 0;

  CLI::App cli{"A virtual unit on a pseudo-terminal: boot block, application and bootstrap loader", "tvuflash-sim"};
  // CLI11's errors name the program, not the path it was started from.
  cli.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("error: tvuflash-sim: ") + e.what() + "\nRun 'tvuflash-sim --help' for more information.\n";
  });
  cli.set_version_flag("-V,--version", tvu::VersionLine("tvuflash-sim"));
  cli.add_option("--link", link, "Also make this symbolic link to the device");
  cli.add_flag("--jumpers", o.jumpers_fitted, "Power up into the C161 bootstrap loader");
  cli.add_flag("--ident-b5", ident_b5, "The chip identifies itself with 0xB5 instead of 0xD5");
  cli.add_flag("--no-pacing", no_pacing, "Bytes take no time on the line");
  cli.add_option("--erase-ms", o.erase_ms, "Duration of the flash erase (once more per erase error)")
      ->capture_default_str();
  cli.add_option("--restart-ms", o.restart_ms, "From THANK YOU to the application")->capture_default_str();
  cli.add_option("--block-write-ms", o.block_write_ms, "Flash write time of each block before the next is asked for")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 60000.0));
  cli.add_option("--adapter-latency-ms", o.adapter_latency_ms,
                 "A USB adapter's latency timer: the unit's bytes are held this long, or until 62 collect")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 255.0));
  // For tests whose program runs a shorter timer: the quiet time scaled down with it. Not in the
  // help: a unit's own time is no setting an operator meets.
  cli.add_option("--frame-gap-ms", o.frame_gap_ms, "Line idle time after which the boot block drops a partial block")
      ->check(CLI::Range(1.0, 60000.0))
      ->group("");
  cli.add_option("--version-text", o.software_version, "Software version the application reports")
      ->capture_default_str();
  cli.add_option("--seed", o.seed, "Seed of the fault injection")->capture_default_str();
  cli.add_option("--corrupt-block", o.corrupt_block_n, "This block (1-based) arrives damaged");
  cli.add_option("--corrupt-fraction", o.corrupt_fraction, "Each block arrives damaged with this probability");
  cli.add_option("--corrupt-every", o.corrupt_every, "Every n-th block arrives damaged (a bad cable)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--drop-reply", o.drop_reply_n, "The answer to this block (1-based) is lost");
  cli.add_option("--drop-fraction", o.drop_fraction, "Each block answer is lost with this probability");
  cli.add_option("--erase-errors", o.erase_errors,
                 "Erase error line pairs before ERASE COMPLETE, one erase time apart");
  cli.add_option("--fail-at-block", o.fail_upload_at_block, "Answer this block with UPLOAD FAILED");
  cli.add_option("--unknown-line-at-block", o.unknown_line_at_block, "Answer this block with an unknown line");
  cli.add_option("--silent-at-block", o.silent_at_block, "Hang when this block arrives, until power-cycled (once)");
  cli.add_flag("--silent-application", o.silent_application, "The application never answers");
  cli.add_option("--silent-from-block", o.silent_from_block, "From this block on, the boot block answers nothing");
  cli.add_flag("--flood", o.flood, "Send filler bytes without pause instead of any answer");
  cli.add_flag("--wrong-flash-checksum", o.wrong_flash_checksum, "FCS? reports a checksum off by one");
  cli.add_flag("--silent-chip", o.silent_chip, "The bootstrap loader never answers");
  cli.add_flag("--wrong-ident", o.wrong_ident, "The chip answers with a wrong identification byte");
  cli.add_option("--wrong-loader-answer", o.wrong_loader_answer, "Loader 1 or 2 acknowledges wrongly")
      ->check(CLI::Range(0, 2));
  cli.add_option("--bad-line-answer", o.bad_line_answer_line, "This boot block line is answered wrongly ...");
  cli.add_option("--bad-line-times", o.bad_line_answer_times, "... this many times");
  cli.add_option("--never-answer-line", o.never_answer_line, "This boot block line is never answered");
  cli.add_option("--loader1", loader1_hex, "Expected Loader 1 as hex digits (default: any 32 bytes)");
  cli.add_option("--loader2", loader2_hex, "Expected Loader 2 as hex digits (default: any 172 bytes)");
  cli.add_option("--relink-after-block", relink_after_block,
                 "Close the pty when this block (1-based) has arrived and link a new one under --link after "
                 "--relink-gap (a USB adapter dropping off the bus); the unit keeps its state")
      ->check(CLI::NonNegativeNumber);
  // At 0 the line drops as soon as the block is counted. At 20, PtyLine passes on 20 of the bytes
  // it reads after that and throws away the rest of the read that reaches the count.
  cli.add_option("--relink-cut", relink_cut,
                 "With --relink-after-block: the line drops in the middle of the next block, after this many of "
                 "its bytes")
      ->check(CLI::Range(0, 134));
  cli.add_option("--relink-gap", relink_gap, "Seconds the line stays down for --relink-after-block")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 3600.0));
  // The lower limit keeps a given value above 0, because 0 means below that the option was not
  // used.
  cli.add_option("--next-unit-after", next_unit_after,
                 "Power up the next unit by itself this many seconds after each run has ended for the unit "
                 "(THANK YOU and, when asked, its checksum; UPLOAD FAILED; hung), as SIGUSR1 does")
      ->check(CLI::Range(0.001, 3600.0));
  cli.add_option("--dump-flash", dump_flash, "Write the 4 MiB flash to this file at the end");
  cli.add_option("--replay", replay,
                 "Answer with the unit's side of this capture log (Capture.txt), each answer when the program's "
                 "request arrives");
  cli.add_option("--replay-session", replay_session, "The session of the log to replay (1 the first; default the last)")
      ->check(CLI::NonNegativeNumber);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end well; a usage mistake is status 2, as with tvuflash.
    const int rc = cli.exit(e);
    return rc == 0 ? 0 : 2;
  }

  // The combinations are checked before handlers, pty or link exist, so these returns leave
  // nothing behind.
  if (relink_after_block > 0 && link.empty()) {
    std::cerr << "error: --relink-after-block needs --link: the new pty is linked under that name" << std::endl;
    return 2;
  }
  // The end of a run is read from the virtual unit's own state, which a replay does not drive.
  if (next_unit_after > 0 && !replay.empty()) {
    std::cerr << "error: --next-unit-after is for the virtual unit, not for a replayed capture" << std::endl;
    return 2;
  }
  // These two flags cannot be bound to a field: one chooses a byte value, the other is the
  // opposite of the field it sets.
  if (ident_b5) o.ident_byte = 0xB5;
  o.pacing = !no_pacing;
  try {
    o.loader1 = HexBytes(loader1_hex);
    o.loader2 = HexBytes(loader2_hex);
  } catch (const std::exception&) {
    std::cerr << "error: --loader1 and --loader2 take hexadecimal digits" << std::endl;
    return 2;
  }

  // A signal that comes from here on is not lost: its byte waits in the socket until the loop
  // reads it. SIGUSR1 during the setup thus leads to a power cycle in the loop's first round.
  if (!InstallSignals()) {
    std::cerr << "error: cannot install signal handlers: " << std::strerror(errno) << std::endl;
    return 1;
  }

  // A replayed session stands in for the virtual unit.
  std::unique_ptr<tvu::sim::ReplayUnit> replayed;
  if (!replay.empty()) {
    try {
      // The reader asks the callback whether to stop, as the signal pipe is not read before the
      // loop starts. A stop asked for in this way is an ordinary end with status 0.
      replayed = std::make_unique<tvu::sim::ReplayUnit>(
          tvu::sim::ReadCaptureScript(replay, replay_session, [] { return g_end_asked != 0; }));
    } catch (const tvu::sim::CaptureReadStopped&) {
      std::cerr << "[replay] stopped while reading " << replay << std::endl;
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << std::endl;
      return 2;
    }
    // Setting the report after construction loses nothing: the constructor only queues the
    // greeting and reports nothing.
    replayed->SetReport([](const std::string& text) { std::cerr << "[replay] " << text << std::endl; });
    // The program finds the line that comes back by its name only.
    if (replayed->first_drop_line() > 0 && link.empty()) {
      std::cerr << "error: the capture's line was lost (line " << replayed->first_drop_line()
                << "): its replay needs --link, the name under which the program finds the line again" << std::endl;
      return 2;
    }
  }
  // Declared after `replayed` and so destroyed before it on each return: the PtyLine keeps a plain
  // pointer to the replay and does not own it.
  std::unique_ptr<tvu::sim::PtyLine> unit;
  try {
    unit = replayed ? std::make_unique<tvu::sim::PtyLine>(*replayed) : std::make_unique<tvu::sim::PtyLine>(o);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return 1;
  }
  // The time comes in milliseconds and is shown in seconds: 12345 appears as 12.345s.
  unit->unit().SetEventSink([](double at_ms, const std::string& text) {
    std::cerr << "[unit " << std::fixed << std::setprecision(3) << at_ms / 1000.0 << "s] " << text
              << std::endl;
  });
  if (!link.empty()) {
    std::string error;
    if (!MakeLink(link, unit->SlavePath(), &error)) {
      std::cerr << "error: " << error << std::endl;
      return 1;
    }
  }
  // A replay with a link needs the two callbacks even without --relink-after-block. When and for
  // how long its line drops comes from the capture through TakeLineDrop; the block count, cut and
  // gap set here are not consulted for it.
  if (relink_after_block > 0 || (replayed && !link.empty())) {
    tvu::sim::PtyLine::Relink relink;
    relink.after_block = relink_after_block;
    relink.cut_bytes = relink_cut;
    relink.gap_ms = relink_gap * 1000;
    // PtyLine calls this before it closes the pty. `link` is captured by reference, which holds
    // because it is declared before `unit` and outlives it.
    relink.dropped = [&link, relink_gap, relink_after_block, relink_cut] {
      std::error_code ec;
      // The kind of file is checked again, as something else may have taken the name since the
      // link was made.
      if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) std::filesystem::remove(link, ec);
      // A replay tells its drops itself.
      if (relink_after_block == 0) return;
      std::cerr << "[unit] block " << relink_after_block << " arrived"
                << (relink_cut > 0 ? " and " + std::to_string(relink_cut) + " bytes of the next" : std::string())
                << ": the line drops for " << relink_gap << " s"
                << std::endl;
    };
    // A link that cannot be made is reported but does not end the program: the new pty stays open
    // and the unit goes on.
    relink.relinked = [&link](const std::string& device) {
      std::string error;
      if (!MakeLink(link, device, &error)) {
        std::cerr << "error: " << error << std::endl;
        return;
      }
      std::cerr << "[unit] the line is back on " << device << " as " << link << std::endl;
    };
    unit->SetRelink(std::move(relink));
  }
  // Printed only once the link exists, so a script that waits for this line can use either name.
  // std::endl flushes, which matters when stdout is a pipe.
  std::cout << unit->SlavePath() << std::endl;
  if (replayed) {
    std::cerr << "[replay] " << replayed->requests() << " requests of the program from " << replay << std::endl;
  } else {
    std::cerr << "[unit] powered up in the " << tvu::sim::PhaseName(unit->unit().phase()) << " on "
            << unit->SlavePath() << std::endl;
  }

  // Returns false once the program is to end.
  const auto on_signal = [&] {
    // Takes one signal per call; if more bytes wait, the next ppoll returns at once. A read that
    // yields nothing counts as no signal.
    unsigned char s = 0;
    if (::read(g_signal_pipe[0], &s, 1) != 1) return true;
    if (s == SIGUSR1) {
      std::cerr << "[unit] power cycle" << std::endl;
      unit->PowerCycle();
    } else if (s == SIGUSR2) {
      // Each SIGUSR2 turns the present state round. The jumpers are set before the power cycle,
      // because it is at power-up that they decide where the unit starts.
      const bool fitted = !unit->unit().options().jumpers_fitted;
      std::cerr << "[unit] jumpers " << (fitted ? "fitted" : "taken off") << ", power cycle" << std::endl;
      unit->unit().SetJumpersFitted(fitted);
      unit->PowerCycle();
    } else {
      return false;
    }
    return true;
  };

  std::unique_ptr<tvu::sim::NextUnit> next_unit;
  if (next_unit_after > 0) next_unit = std::make_unique<tvu::sim::NextUnit>(next_unit_after * 1000);

  int status = 0;
  for (;;) {
    // Built anew each round, since the master changes with each relink. While the line is away its
    // descriptor is -1, which ppoll skips, leaving the signal pipe and the timeout to wake the
    // loop.
    pollfd fds[2] = {{g_signal_pipe[0], POLLIN, 0}, {unit->MasterFd(), POLLIN, 0}};
    // Zero when the next tick or byte is already due; ppoll then only looks and returns.
    const timespec wait = unit->TickIn();
    const int n = ::ppoll(fds, 2, &wait, nullptr);
    // A signal that interrupts ppoll gives EINTR despite SA_RESTART. That is no error: revents is
    // not looked at in this round, and the byte from the handler wakes the next ppoll.
    if (n < 0 && errno != EINTR) {
      std::cerr << "error: ppoll: " << std::strerror(errno) << std::endl;
      status = 1;
      break;
    }
    // Signals go first, so a request to end is obeyed before more of the program's bytes are taken
    // in.
    if (n > 0 && (fds[0].revents & POLLIN) != 0 && !on_signal()) break;
    // PtyLine holds the slave side open itself, so the program's closing of its port does not show
    // as a hangup here, and the program can open the device again.
    if (n > 0 && (fds[1].revents & POLLIN) != 0) unit->ReadMaster();
    // Called in each round, whatever woke it: Tick returns by itself when nothing is due. It comes
    // before the checks below, so that they see the unit at its present time.
    unit->Tick();
    if (next_unit && next_unit->Due(unit->unit())) {
      std::cerr << "[unit] the run has ended: power cycle, the next unit" << std::endl;
      unit->PowerCycle();
    }
    // A replay ends by itself once the capture has nothing more for the program.
    if (replayed && replayed->Over()) {
      if (!replayed->departed()) std::cerr << "[replay] the capture is played to its end" << std::endl;
      break;
    }
  }

  if (replayed) {
    std::cerr << "[replay] stopped: " << replayed->requests_matched() << " of " << replayed->requests()
              << " requests as in the capture" << (replayed->departed() ? "; the program departed from it" : "")
              << std::endl;
    // Closes the pty while the replay it points to still exists; `replayed` is needed once more
    // for the status.
    unit.reset();
    if (!link.empty()) {
      std::error_code ec;
      if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) std::filesystem::remove(link, ec);
    }
    // A session that went otherwise than the capture is the replay's failure.
    return replayed->departed() ? 1 : status;
  }
  // A reference into the unit, which therefore stays alive through the report and the flash dump,
  // unlike in the branch above.
  const auto& st = unit->unit().stats();
  std::cerr << "[unit] stopped: " << st.blocks_accepted << " blocks accepted, "
            << st.resends_requested << " resends asked, " << st.blocks_unasked << " blocks unasked, "
            << st.boot_lines_accepted
            << " boot block lines; flash checksum " << tvu::sim::Hex4(unit->unit().FlashChecksum())
            << std::endl;
  if (!dump_flash.empty()) {
    std::ofstream out(dump_flash, std::ios::binary);
    const auto& flash = unit->unit().Flash();
    out.write(reinterpret_cast<const char*>(flash.data()), static_cast<std::streamsize>(flash.size()));
    // A file that could not be opened is caught here too, since writing to it fails as well. The
    // message is all that follows: the link is still removed and the status stays as it was.
    if (!out) std::cerr << "error: cannot write " << dump_flash << std::endl;
  }
  if (!link.empty()) {
    // The result in ec is not looked at: the link may be gone already, as it is while the line is
    // down.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) {
      std::filesystem::remove(link, ec);
    }
  }
  return status;
}
