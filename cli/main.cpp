// tvuflash: the command line. A scripted operator of the same window logic the desktop window
// drives, for scripts, production lines and a quick try against the virtual unit.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/data_dir.h"
#include "cli/auto_port.h"
#include "cli/commands.h"
#include "cli/event_loop.h"
#include "cli/number_options.h"
#include "cli/port_choice.h"
#include "cli/ports_command.h"
#include "cli/records_command.h"
#include "cli/signature_rule.h"
#include "cli/report/report_command.h"
#include "cli/station/station_options.h"
#include "station/serial_text.h"
#include "cli/station/station_profile_options.h"
#include "firmware/image_origin.h"
#include "serial/ports/port_problem.h"
#include "serial/ports/serial_device_info.h"
#include "tvu_build_info.h"

namespace {

// --on-record COMMAND and its time limit, for every command that records units.
// --forward URL, for the commands that flash units.
void AddForwardOption(CLI::App* command, tvu::CommonOptions& c) {
  // The parser only stores the text and does not tie it to --record. Whether the URL can be used
  // is settled by StartForwarding, which throws std::invalid_argument with the reason.
  command->add_option("--forward", c.forward,
                      "Send each record on to this database or receiver as it is written (postgresql://... or "
                      "https://...; needs --record FILE, which keeps them while the server is away)");
}

void AddHookOptions(CLI::App* command, tvu::CommonOptions& c) {
  command->add_option("--on-record", c.on_record,
                      "Run this command after each unit's record, the record on its standard input and in "
                      "TVUFLASH_* environment variables");
  // The range starts at 0.1, so 0 is refused: unlike --give-up-after, this limit has no value that
  // means never.
  command->add_option("--on-record-timeout", c.on_record_timeout,
                      "Stop an --on-record command still running after this many seconds (default 30; "
                      "at most 86400, a day)")
      ->check(tvu::DecimalNumber(0.1, tvu::kMaxLimitSeconds));
}

// What scripts need of a command: its result as a line or JSON, and on the commands that talk to
// a unit the record file and the run limits.
void AddScriptOptions(CLI::App* command, tvu::CommonOptions& c, bool unit_run) {
  // A command that passes true must not add --record, --events or the limits itself, since CLI11
  // throws when a command gets the same option name twice. check passes false and adds just the
  // two it needs; station does not call this function and words its own options.
  if (unit_run) {
    command->add_option("--record", c.record, "Append one JSON line per unit run to this file");
    command->add_option("--give-up-after", c.limits.give_up_after_seconds,
                        "End the run when the unit sends nothing for this many seconds in the block transfer "
                        "(default 300; 0: never; at most 86400, a day)")
        ->check(tvu::WholeNumber(0, tvu::kMaxLimitSeconds));
    command->add_option("--max-resends", c.limits.max_resends,
                        "End the run when one block is sent again more than this many times in a row "
                        "(default 25; 0: no limit; at most 1000000)")
        ->check(tvu::WholeNumber(0, tvu::kMaxResendsLimit));
    AddHookOptions(command, c);
  }
  command->add_flag("-q,--quiet", c.quiet, "Print only errors and the result line");
  command->add_flag("--json", c.json, "Print the result as one JSON object on standard output");
  if (unit_run) {
    command->add_flag("--events", c.events,
                      "Print the run as events, one JSON object a line on standard output (begin, phase, "
                      "progress, resend, line-lost, line-back, end with the record); the rest on standard error");
  }
}

// The virtual unit's line drops once (--sim-relink-after-block N, --sim-relink-gap SECONDS).
void AddSimRelinkOptions(CLI::App* command, int& after_block, double& gap) {
  // 0 is allowed and means the line never drops; the gap then plays no part.
  command->add_option("--sim-relink-after-block", after_block,
                      "Virtual unit: its line drops when this block has arrived and comes back after the gap")
      ->check(tvu::WholeNumber(0, 1000000000));
  command->add_option("--sim-relink-gap", gap, "Virtual unit: seconds its line stays down (default 2)")
      ->check(tvu::DecimalNumber(0.0, 3600.0));
}

// --require-signature KEY and --signature FILE, for every command that flashes an input.
void AddSignatureOptions(CLI::App* command, tvu::CommonOptions& c) {
  auto* key = command->add_option("--require-signature", c.require_signature,
                                  "Flash only an input signed with this minisign public key (a key file, or the "
                                  "key's base64 line); checked before the port opens");
  // needs(key) makes --signature without --require-signature a parse error: a signature file is of
  // no use without the key to check it against.
  command->add_option("--signature", c.signature, "The input's minisign signature (default: the input + .minisig)")
      ->needs(key);
}

// --serial-pattern REGEX, --allow-reflash: what is taken as a unit's serial number.
void AddSerialRuleOptions(CLI::App* command, tvu::CommonOptions& c, bool flashes_image) {
  // The pattern is only stored here. TvuflashMain hands it to SerialPatternProblem after parsing
  // and before it looks for a port, so a bad expression ends the command early.
  command->add_option("--serial-pattern", c.serial_rule.pattern,
                      "Take only serial numbers the whole of which this regular expression (ECMAScript) matches");
  if (flashes_image) {
    command->add_flag("--allow-reflash", c.serial_rule.allow_reflash,
                      "Flash a unit again that the record file says was flashed with this image, without asking");
  }
}

// --unit-serial TEXT and --serial-pattern REGEX, for a command run on one unit; --allow-reflash
// where the command flashes an image.
void AddUnitSerialOptions(CLI::App* command, tvu::CommonOptions& c, bool flashes_image) {
  // The limit in the help text comes from kMaxSerialLength, so the two stay in step when the
  // constant changes.
  command->add_option("--unit-serial", c.unit_serial,
                      "The unit's own serial number, kept in its record (text of at most " +
                          std::to_string(tvu::kMaxSerialLength) + " characters)");
  AddSerialRuleOptions(command, c, flashes_image);
}

// --reconnect-within SECONDS: how long a line lost in the block transfer is waited for.
void AddReconnectOption(CLI::App* command, tvu::CommonOptions& c) {
  // The default is set here and not by the option, so only commands that offer --reconnect-within
  // get it; the others keep the field's initial value. This must run before app.parse, or it would
  // overwrite what the user gave.
  c.limits.reconnect_within_seconds = tvu::kReconnectWithinDefault;
  command->add_option("--reconnect-within", c.limits.reconnect_within_seconds,
                      "When the line is lost in the block transfer, wait this many seconds for the same device "
                      "to come back and go on (default 30; 0: end at once; at most 86400, a day)")
      ->check(tvu::WholeNumber(0, tvu::kMaxLimitSeconds));
}

// --port auto and a missing --port, against the system's serial devices: false (the reason
// printed) when the command must stop before any port is touched.
bool TakePortOption(std::string& port, bool quiet) {
  // Devices marked as consoles are collected apart and passed on beside the list of all devices,
  // so that ResolvePortOption can tell them from the rest.
  std::vector<std::string> consoles;
  for (const tvu::SerialDeviceInfo& d : tvu::ListSerialDeviceInfo()) {
    if (d.console) consoles.push_back(d.device);
  }
  // The text goes in as given, empty when --port is missing, and the result replaces it. A true
  // return does not promise a port: the callers test for empty text afterwards, and upload, check
  // and factory then stop with a usage error.
  const tvu::PortOption o = tvu::ResolvePortOption(port, tvu::SerialDevicesPresent(), consoles);
  if (!o.error.empty()) {
    std::cerr << "error: " << o.error << std::endl;
    return false;
  }
  // The note goes to standard error even though it is no error, because standard output may carry
  // the JSON or event lines that a script reads.
  if (!o.note.empty() && !quiet) std::cerr << o.note << std::endl;
  port = o.port;
  return true;
}

}  // namespace

// main() is in main_posix.cpp / main_win.cpp: on Windows the arguments come as UTF-16 and are
// made UTF-8 first, the program's one encoding of text.
int TvuflashMain(int argc, char** argv) {
  using namespace tvu;
  // With the name given here, help and usage texts say tvuflash and not the path the program was
  // started from.
  CLI::App app{"TVUflash: writes new firmware into a unit's flash memory over a serial line", "tvuflash"};
  // Exactly one command per run. The dispatch at the end relies on this: at most one of its tests
  // is true, and its last lines need no test.
  app.require_subcommand(1);
  // CLI11 reports --version by throwing from parse, as it does for --help; the catch around
  // app.parse turns both into exit code 0.
  app.set_version_flag("-V,--version", firmware::VersionWithImagesNote(VersionLine("tvuflash")));

  // This object is bound to no option. It only carries the program's path, which the branches
  // below copy into the options of the command that runs.
  CommonOptions common;
  common.program_path = ProgramFilePath(argv[0]);

  // CLI11 keeps references to these fields and writes to them during app.parse, so each options
  // object must outlive the parse. A field whose option is not given keeps its initial value.
  UploadOptions up;
  auto* upload = app.add_subcommand("upload", "Main software upload of a .h86, .mcs, .bin or .tvu file");
  upload->add_option("input", up.input, "Input file")->required();
  upload->add_option("-p,--port", up.port, "COM1..COM256, a device path, or auto: the one serial device");
  upload->add_option("-b,--baud", up.baud, "Line speed: 38400 (default) or 57600")->check(LineSpeed());
  upload->add_flag("--simulate", up.simulate, "Upload to a virtual unit started in this process");
  upload->add_flag("--fast", up.common.fast_transfer,
                   "Send each block as soon as the unit asks for it, not at the next 50 ms tick");
  upload->add_flag("--capture", up.common.capture, "Write the capture log Capture.txt");
  upload->add_flag("-v,--verbose", up.common.verbose, "Trace the capture log's lines live on standard error");
  upload->add_option("-o,--output-dir", up.common.output_dir,
                   "Directory for the converted .BIN and .TVU (default: beside the input when its folder can be written)");
  upload->add_option("--data-dir", up.common.data_dir, "Directory of commsUP.txt and Capture.txt");
  // The flag has the opposite sense of the field it sets: CLI11 can only turn this bool on, and
  // the upload branch stores its negation in sim_pacing. factory and station do the same.
  bool up_no_pacing = false;
  upload->add_flag("--sim-no-pacing", up_no_pacing, "Virtual unit: bytes take no time on the line");
  upload->add_option("--sim-adapter-latency-ms", up.sim_adapter_latency_ms,
                     "Virtual unit: a USB adapter holds its bytes this long (or until 62 collect)")
      ->check(CLI::Range(0.0, 255.0));
  upload->add_flag("--sim-adapter-refuses-low-latency", up.sim_adapter_refuses_low_latency,
                   "Virtual unit: the adapter's driver refuses the low-latency request (its timer stays)");
  upload->add_option("--sim-block-write-ms", up.sim_block_write_ms, "Virtual unit: flash write time of each block")
      ->check(DecimalNumber(0.0, 60000.0));
  AddSimRelinkOptions(upload, up.sim_relink_after_block, up.sim_relink_gap);
  upload->add_flag("--wait", up.wait, "Wait for Enter before starting the upload (the unit's power-up window)");
  AddScriptOptions(upload, up.common, true);
  AddSignatureOptions(upload, up.common);
  AddReconnectOption(upload, up.common);
  AddForwardOption(upload, up.common);
  AddUnitSerialOptions(upload, up.common, true);

  UnitCheckOptions ck;
  auto* check = app.add_subcommand("check", "Ask a running unit for its version and flash checksum and compare "
                                            "with a file's, writing nothing to the unit");
  check->add_option("input", ck.input, "Input file: .h86, .mcs, .bin or .tvu")->required();
  check->add_option("-p,--port", ck.port, "COM1..COM256, a device path, or auto: the one serial device");
  check->add_flag("--simulate", ck.simulate,
                  "Ask a virtual unit started in this process, flashed with the input and running its application");
  check->add_flag("--capture", ck.common.capture, "Write the capture log Capture.txt");
  check->add_flag("-v,--verbose", ck.common.verbose, "Trace the capture log's lines live on standard error");
  check->add_option("--data-dir", ck.common.data_dir, "Directory of commsUP.txt and Capture.txt");
  // check adds --record and --events itself because AddScriptOptions with false brings only
  // --quiet and --json. It therefore has no run limits and no --on-record hook.
  check->add_option("--record", ck.common.record, "Append the check's JSON line to this file");
  AddScriptOptions(check, ck.common, false);
  check->add_flag("--events", ck.common.events,
                  "Print the check as events, one JSON object a line on standard output; the rest on standard error");
  AddUnitSerialOptions(check, ck.common, false);

  FactoryOptions fa;
  auto* factory = app.add_subcommand("factory", "Factory bootstrap upload of a blank board (jumpers fitted)");
  factory->add_option("-p,--port", fa.port, "COM1..COM256, a device path, or auto: the one serial device");
  factory->add_flag("--yes", fa.yes, "Do not wait for Enter before proceeding");
  factory->add_flag("--simulate", fa.simulate, "Upload to a virtual unit (jumpers fitted) in this process");
  factory->add_flag("--stand-in-images", fa.stand_in_images,
                    "Send the stand-in unit images to a real port all the same (a build without the maker's "
                    "images refuses to)");
  factory->add_flag("--fast", fa.common.fast_transfer,
                    "In the block dialogue, send each block as soon as the unit asks for it");
  factory->add_flag("--capture", fa.common.capture, "Write the capture log Capture.txt");
  factory->add_flag("-v,--verbose", fa.common.verbose, "Trace the capture log's lines live on standard error");
  factory->add_option("--data-dir", fa.common.data_dir, "Directory of commsUP.txt, Capture.txt and the reserved files");
  bool fa_no_pacing = false;
  factory->add_flag("--sim-no-pacing", fa_no_pacing, "Virtual unit: bytes take no time on the line");
  factory->add_option("--sim-block-write-ms", fa.sim_block_write_ms, "Virtual unit: flash write time of each block")
      ->check(DecimalNumber(0.0, 60000.0));
  AddScriptOptions(factory, fa.common, true);
  AddForwardOption(factory, fa.common);
  // The false leaves out --allow-reflash, so factory takes only the serial number and its pattern.
  AddUnitSerialOptions(factory, fa.common, false);

  ConvertOptions co;
  auto* convert = app.add_subcommand("convert", "Convert an input file into an upload block file (.TVU)");
  convert->add_option("input", co.input, "Input file")->required();
  convert->add_option("-b,--baud", co.baud, "Line speed for the time estimate (38400 or 57600)")->check(LineSpeed());
  convert->add_option("-o,--output-dir", co.common.output_dir,
                   "Directory for the converted .BIN and .TVU (default: beside the input when its folder can be written)");
  convert->add_option("--data-dir", co.common.data_dir, "Directory of commsUP.txt and Capture.txt");
  AddScriptOptions(convert, co.common, false);

  StationOptions st;
  auto* station = app.add_subcommand("station", "Production station: unit after unit on several ports at once");
  station->add_option("input", st.input, "Input file (default: the profile's image)");
  station->add_option("--profile", st.profile,
                      "The line's station profile (JSON): image, ports, limits, records; the options given here "
                      "override its keys");
  // Without allow_extra_args(false) a list option takes all the plain words after it, and "-p COM1
  // unit.tvu" would read the input file as a second port. With it, each -p takes one value and the
  // option is repeated for more ports.
  station->add_option("-p,--port", st.ports,
                      "COM1..COM256, a device path, or auto: the one serial device; give it once per port")
      ->allow_extra_args(false);
  // Here --simulate takes a number, unlike the plain flag of the other commands: "--simulate 3"
  // starts three virtual units. 0 or less means real ports in the branch below.
  station->add_option("--simulate", st.simulate, "Virtual units started in this process, one per port");
  station->add_option("--count", st.count, "Units per port (default 1); 0: until Ctrl-C")
      ->check(WholeNumber(0, 1000000000));
  station->add_option("-b,--baud", st.baud, "Line speed: 38400 (default) or 57600")->check(LineSpeed());
  station->add_flag("--capture", st.common.capture, "Write each port's capture log Capture.txt");
  station->add_flag("-v,--verbose", st.common.verbose,
                    "Trace each port's capture log lines live on standard error, each after its port");
  station->add_flag("--fast", st.common.fast_transfer,
                    "Send each block as soon as the unit asks for it, not at the next 50 ms tick");
  station->add_option("-o,--output-dir", st.common.output_dir,
                   "Directory for the converted .BIN and .TVU (default: beside the input when its folder can be written)");
  station->add_option("--data-dir", st.common.data_dir, "Directory holding one directory per port");
  bool st_no_pacing = false;
  station->add_flag("--sim-no-pacing", st_no_pacing, "Virtual units: bytes take no time on the line");
  station->add_option("--sim-adapter-latency-ms", st.sim_adapter_latency_ms,
                      "Virtual units: a USB adapter holds their bytes this long (or until 62 collect)")
      ->check(CLI::Range(0.0, 255.0));
  AddSimRelinkOptions(station, st.sim_relink_after_block, st.sim_relink_gap);
  station->add_option("--tick-ms", st.tick_ms,
                      "Timer period in ms (default 50); shorter only against virtual units without pacing")
      ->check(WholeNumber(1, 1000));
  // The limits go to the same fields that AddScriptOptions binds for single runs. A change to a
  // range or default there has to be made here too.
  station->add_option("--give-up-after", st.common.limits.give_up_after_seconds,
                      "Give a unit up when it sends nothing for this many seconds in the block transfer "
                      "(default 300; 0: never; at most 86400, a day)")
      ->check(WholeNumber(0, kMaxLimitSeconds));
  station->add_option("--max-resends", st.common.limits.max_resends,
                      "Give a unit up when one block is sent again more than this many times in a row "
                      "(default 25; 0: no limit; at most 1000000)")
      ->check(WholeNumber(0, kMaxResendsLimit));
  AddReconnectOption(station, st.common);
  station->add_option("--record", st.common.record, "Append one JSON line per unit to this file");
  AddHookOptions(station, st.common);
  AddForwardOption(station, st.common);
  AddSignatureOptions(station, st.common);
  auto* ask_serial = station->add_flag("--ask-serial", st.serials.ask,
                                       "Before each unit, take its serial number from standard input: typed, "
                                       "scanned (a scanner ends it with Enter) or piped, one a line");
  // excludes works both ways: --ask-serial and --serials together are a parse error, so the serial
  // numbers have one source.
  station->add_option("--serials", st.serials.serials_file,
                      "Take the units' serial numbers in order from this file, one a line")
      ->excludes(ask_serial);
  // The station keeps its serial rule in st.serials and not in common.serial_rule. That is why the
  // pattern loop after parsing passes it by and the station branch has a check of its own.
  station->add_option("--serial-pattern", st.serials.pattern,
                      "Take only serial numbers the whole of which this regular expression (ECMAScript) matches");
  station->add_flag("--allow-reflash", st.serials.allow_reflash,
                    "Flash a unit again that the record file says was flashed with this image, refused without");
  station->add_flag("-q,--quiet", st.common.quiet, "Print only errors and the summary");
  station->add_flag("--json", st.common.json,
                    "Print each unit's record as one JSON line on standard output; the rest on standard error");
  station->add_flag("--events", st.common.events,
                    "Print each port's runs as events, one JSON object a line on standard output, each naming its "
                    "port; the rest on standard error");

  std::string info_file;
  auto* info = app.add_subcommand("info", "Describe an upload block file (.tvu)");
  info->add_option("file", info_file, "Block file")->required();
  CommonOptions info_options;
  AddScriptOptions(info, info_options, false);
  AddSignatureOptions(info, info_options);

  // The returned pointer is not kept, because ports is the command left over when no other branch
  // at the end has taken the run.
  app.add_subcommand("ports", "List the serial devices and the COM1..COM9 map");

  ReportOptions ro;
  auto* report = app.add_subcommand("report", "Figures of record files: yields by port, input and day, charts");
  report->add_option("files", ro.files, "Record files (JSON Lines), one station's or many; - reads standard input; or the factory's database, postgresql://...")->required();
  report->add_option("--since", ro.since, "Units started on or after this day (YYYY-MM-DD) or time");
  report->add_option("--until", ro.until, "Units started on or before this day or time");
  report->add_option("--port", ro.ports, "Only this port (give it once per port)")->allow_extra_args(false);
  report->add_option("--host", ro.hosts, "Only the records of this host (give it once per host)")->allow_extra_args(false);
  report->add_option("--unit-serial", ro.unit_serials, "Only the runs of the unit with this serial number (once per unit)")
      ->allow_extra_args(false);
  report->add_flag("--json", ro.json, "Print the figures as one JSON object");
  report->add_option("--html", ro.html, "Write a self-contained page with charts to this file");

  RecordsPushOptions rp;
  auto* records = app.add_subcommand("records", "Record files and the factory's database or receiver");
  // records does nothing by itself: without push the parse fails, so the dispatch below tests push
  // and not records.
  records->require_subcommand(1);
  auto* push = records->add_subcommand("push", "Send what record files hold that the database or receiver lacks");
  push->add_option("files", rp.files, "Record files (JSON Lines)")->required();
  push->add_option("--to", rp.to, "postgresql://... or https://...")->required();

  // CLI11's own errors name the command they belong to, as the program's name and not the path
  // it was started from.
  const std::string named = argc > 1 && argv[1][0] != '-' ? std::string(argv[1]) : std::string();
  // The message names the command typed first. A bad option after "tvuflash upload" gives "error:
  // tvuflash upload: ..." and points to 'tvuflash upload --help'; when the first word is an
  // option, both name plain tvuflash.
  app.failure_message([named](const CLI::App*, const CLI::Error& e) {
    const std::string command = named.empty() ? std::string("tvuflash") : "tvuflash " + named;
    return "error: " + command + ": " + e.what() + "\nRun '" + command + " --help' for more information.\n";
  });
  // A mistyped command would otherwise read "A subcommand is required".
  if (argc > 1 && argv[1][0] != '-') {
    // get_subcommand throws OptionNotFound for an unknown name, so "tvuflash uplod" ends here,
    // before the parser sees the arguments.
    try {
      app.get_subcommand(argv[1]);
    } catch (const CLI::OptionNotFound&) {
      std::cerr << "error: '" << argv[1] << "' is no command; run tvuflash --help for the commands" << std::endl;
      return kExitUsage;
    }
  }
  // No command, or options but no command ("tvuflash -v"): say what is missing rather than
  // CLI11's words.
  if (argc == 1 || argv[1][0] == '-') {
    // The words are scanned before parsing. With no arguments the loop does not run and both stay
    // false, which gives the error below. "tvuflash -v upload" sets `command` and "tvuflash
    // --help" sets `asks`; both go on to the parser, which answers them in its own way.
    bool command = false, asks = false;
    // The filter that accepts everything is needed: called without one, get_subcommands returns
    // the commands already parsed, and before app.parse there are none.
    const auto commands = app.get_subcommands([](CLI::App*) { return true; });
    for (int i = 1; i < argc; ++i) {
      const std::string word = argv[i];
      asks = asks || word == "-h" || word == "--help" || word == "-V" || word == "--version";
      // Any word that equals a command's name counts, even one meant as an option's value. This
      // only decides which message the user sees, as the parser still has the last word.
      for (const CLI::App* sub : commands) command = command || sub->get_name() == word;
    }
    if (!command && !asks) {
      std::string names;
      for (const CLI::App* sub : commands) names += (names.empty() ? "" : ", ") + sub->get_name();
      std::cerr << "error: no command given: one of " << names
                << " comes first, then its options; run tvuflash --help for the commands" << std::endl;
      return kExitUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help, version or error text and returns 0 only for the first two. CLI11's
    // various error codes are all turned into kExitUsage, so scripts see one code for a wrong
    // command line.
    const int rc = app.exit(e);
    return rc == 0 ? 0 : kExitUsage;
  }

  // This runs whichever command was chosen, so the options of the commands not chosen are checked
  // with their initial values and must pass. The station's are checked again in its branch, after
  // its profile has been taken.
  for (const CommonOptions* c : {&up.common, &st.common, &info_options}) {
    if (!PrepareSignatureCheck(*c)) return kExitUsage;
  }
  // These three are the commands that take --serial-pattern through AddUnitSerialOptions. A new
  // command that uses it belongs in this list.
  for (const CommonOptions* c : {&up.common, &ck.common, &fa.common}) {
    if (const std::string problem = SerialPatternProblem(c->serial_rule.pattern); !problem.empty()) {
      std::cerr << "error: " << problem << std::endl;
      return kExitUsage;
    }
  }
  // An App converts to true when its command was on the command line.
  if (*upload) {
    // With --simulate the system's serial devices are not looked at, so a virtual run does not
    // depend on what is plugged in.
    if (!up.simulate && !TakePortOption(up.port, up.common.quiet)) return kExitUsage;
    // The comparison catches both wrong cases at once. Neither given: true == true, an error. Both
    // given: false == false, an error. With exactly one of them the two sides differ and the run
    // goes on. This has to follow TakePortOption, which may fill in a missing port.
    if (up.port.empty() == !up.simulate) {
      std::cerr << "error: give either --port PORT or --simulate" << std::endl;
      return kExitUsage;
    }
    up.common.program_path = common.program_path;
    // A device path (and the virtual unit's pty) is reached through COM1 of the port map: it
    // names no COM port the window could offer again, so commsUP.txt is left alone.
    up.common.remember_port = !up.simulate && ParsePortArgument(up.port).device.empty();
    // When remember_port is true the port has no device, so port_name is empty text here.
    // ParsePortArgument's error is not looked at in this branch; ChooseLine is where it gets
    // printed.
    up.common.port_name = up.simulate ? std::string("sim1") : ParsePortArgument(up.port).device;
    up.sim_pacing = !up_no_pacing;
    // The loop owner is a local made after the option checks, so a usage error needs no event
    // loop, and it is destroyed only once the command has returned its exit code.
    EventLoopOwner loop(argc, argv);
    return RunUploadCommand(up);
  }
  if (*check) {
    // The same steps in the same order as for upload: resolve the port, insist on one of --port
    // and --simulate, then derive remember_port and port_name from the resolved text.
    if (!ck.simulate && !TakePortOption(ck.port, ck.common.quiet)) return kExitUsage;
    if (ck.port.empty() == !ck.simulate) {
      std::cerr << "error: give either --port PORT or --simulate" << std::endl;
      return kExitUsage;
    }
    ck.common.program_path = common.program_path;
    ck.common.remember_port = !ck.simulate && ParsePortArgument(ck.port).device.empty();
    ck.common.port_name = ck.simulate ? std::string("sim1") : ParsePortArgument(ck.port).device;
    EventLoopOwner loop(argc, argv);
    return RunCheckCommand(ck);
  }
  if (*factory) {
    if (!fa.simulate && !TakePortOption(fa.port, fa.common.quiet)) return kExitUsage;
    if (fa.port.empty() == !fa.simulate) {
      std::cerr << "error: give either --port PORT or --simulate" << std::endl;
      return kExitUsage;
    }
    if (!fa.simulate && firmware::BuiltWithStandInImages() && !fa.stand_in_images) {
      std::cerr << "error: " << firmware::StandInImagesRefusal() << std::endl;
      return kExitUsage;
    }
    fa.common.program_path = common.program_path;
    fa.common.remember_port = !fa.simulate && ParsePortArgument(fa.port).device.empty();
    fa.common.port_name = fa.simulate ? std::string("sim1") : ParsePortArgument(fa.port).device;
    fa.sim_pacing = !fa_no_pacing;
    EventLoopOwner loop(argc, argv);
    return RunFactoryCommand(fa);
  }
  if (*station) {
    // Collects which options were typed, so that a profile key does not replace them. The count is
    // used because a value cannot tell: "--baud 38400" equals the default and still has to win
    // over the profile. get_name gives the long form, so -b is entered as "--baud", and the
    // positional file as "input". This must come before TakeStationProfile.
    for (const CLI::Option* given : station->get_options()) {
      if (given->count() > 0) st.given.insert(given->get_name());
    }
    // The signature options are checked after the profile is taken, since the loop above saw only
    // what the command line held. The serial pattern below waits for the same reason.
    if (!TakeStationProfile(st) || !PrepareSignatureCheck(st.common)) return kExitUsage;
    if (const std::string problem = SerialPatternProblem(st.serials.pattern); !problem.empty()) {
      std::cerr << "error: " << problem << std::endl;
      return kExitUsage;
    }
    if (st.simulate <= 0) {
      // An empty entry stands for the missing --port, so that TakePortOption runs once and can
      // choose a port or stop with its reason, just as for the single-unit commands.
      if (st.ports.empty()) st.ports.emplace_back();
      for (std::string& port : st.ports) {
        if (!TakePortOption(port, st.common.quiet)) return kExitUsage;
      }
      if (st.ports.size() == 1 && st.ports.front().empty()) st.ports.clear();
    }
    st.common.program_path = common.program_path;
    st.sim_pacing = !st_no_pacing;
    EventLoopOwner loop(argc, argv);
    return RunStationCommand(st);
  }
  // convert talks to no unit, so it needs neither a port nor an event loop.
  if (*convert) {
    co.common.program_path = common.program_path;
    return RunConvertCommand(co);
  }
  // info, report and push are started without the program's path or an event loop.
  if (*info) return RunInfoCommand(info_file, info_options);
  if (*report) return RunReportCommand(ro);
  if (*push) return RunRecordsPush(rp);
  // Only ports can get this far, because the parser insists on a command and the others have
  // returned above. A new command needs its own branch before this point, or it would list the
  // ports instead.
  EventLoopOwner loop(argc, argv);
  return RunPortsCommand(std::cout, common.program_path);
}
