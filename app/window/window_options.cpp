#include "app/window/window_options.h"

#include <cstdlib>

#include "firmware/image_origin.h"
#include "station/serial_text.h"

namespace tvu {

std::string WindowUsage(const WindowHost& host) {
  std::string usage =
      "Usage: tvuflash-gui [options]\n"
      "  --data-dir DIR        directory of commsUP.txt, Capture.txt and the factory's reserved files\n";
  if (host.virtual_unit) {
    usage +=
        "  --simulate            COM1 is a virtual unit started inside the program (demos, training)\n"
        "  --simulate-jumpers    the same, with the bootstrap jumpers fitted (factory upload)\n";
  }
  usage +=
      "  --fast                send each block as soon as the unit asks for it, not at the next tick\n"
      "  --record FILE         append one JSON line per unit run to FILE\n"
      "  --on-record COMMAND   run COMMAND after each unit's record, the record on its standard input\n"
      "  --forward URL         send each record on to the factory's database (postgresql://...) or an\n"
      "                        HTTP(S) receiver as it is written; needs --record FILE\n"
      "  --on-record-timeout SECONDS  stop an --on-record command still running after this long (default 30)\n"
      "  --station PROFILE     open the station view for the line set up in PROFILE (a station profile)\n"
      "  --reconnect-within SECONDS  when the line is lost in the block transfer, wait this long for it\n"
      "                        to come back and go on (default 30; 0: the run ends at once)\n"
      "  --require-signature KEY  take only an input signed with this minisign public key (a key file\n"
      "                        or the key's base64 line)\n"
      "  --signature FILE      the input's minisign signature (default: the input + .minisig)\n"
      "  --ask-serial          ask for each unit's serial number (typed or scanned) before Start Upload\n"
      "  --serial-pattern REGEX  take only serial numbers this ECMAScript expression matches whole\n"
      "  -V, --version         the program's version\n"
      "  -h, --help            this text\n";
  if (const std::string note = firmware::UnitImagesNote(); !note.empty()) {
    usage += "This build carries " + note + ": its factory bootstrap upload is for the virtual unit.\n";
  }
  return usage;
}

bool ParseWindowOptions(const std::vector<std::string>& args, const WindowHost& host, WindowOptions& out,
                        std::string& error, bool& help) {
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string name = a.substr(0, a.find('='));
    auto value = [&](std::string& into) {
      const auto eq = a.find('=');
      if (eq != std::string::npos) {
        into = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        into = args[++i];
      } else {
        error = name + " needs a value";
        return false;
      }
      if (into.empty()) {
        error = name + " needs a value";
        return false;
      }
      return true;
    };
    if (name == "--data-dir") {
      if (!value(out.data_dir)) return false;
    } else if (name == "--station") {
      if (!value(out.station)) return false;
    } else if (name == "--record") {
      if (!value(out.record)) return false;
    } else if (name == "--on-record") {
      if (!value(out.on_record)) return false;
    } else if (name == "--forward") {
      if (!value(out.forward)) return false;
    } else if (name == "--on-record-timeout") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      out.on_record_timeout = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !(out.on_record_timeout > 0)) {
        error = "--on-record-timeout needs a number of seconds above 0";
        return false;
      }
    } else if (name == "--reconnect-within") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      const long seconds = std::strtol(text.c_str(), &end, 10);
      if (end == text.c_str() || *end != '\0' || seconds < 0 || seconds > 86400) {
        error = "--reconnect-within needs a whole number of seconds from 0 to 86400";
        return false;
      }
      out.reconnect_within = static_cast<int>(seconds);
    } else if (name == "--require-signature") {
      if (!value(out.require_signature)) return false;
    } else if (name == "--signature") {
      if (!value(out.signature)) return false;
    } else if (name == "--serial-pattern") {
      if (!value(out.serial_pattern)) return false;
      if (const std::string problem = SerialPatternProblem(out.serial_pattern); !problem.empty()) {
        error = problem;
        return false;
      }
    } else if (a == "--ask-serial") {
      out.ask_serial = true;
    } else if (name == "--screenshot-dir") {
      if (!value(out.screenshot_dir)) return false;
    } else if (a == "--simulate" || a == "--simulate-jumpers") {
      if (!host.virtual_unit) {
        error = a + " is not available on Windows: start tvuflash-sim and reach it through its COM port";
        return false;
      }
      out.simulate = true;
      out.simulate_jumpers = out.simulate_jumpers || a == "--simulate-jumpers";
    } else if (a == "--fast") {
      out.fast_transfer = true;
    } else if (a == "--version" || a == "-V") {
      out.version = true;
    } else if (a == "--help" || a == "-h" || (host.slash_question_is_help && a == "/?")) {
      help = true;
    } else if (a.rfind("--", 0) == 0 || !host.toolkit_takes_other_words) {
      error = "unknown option " + a;
      return false;
    }
    // Anything else (Qt's own "-platform offscreen", "-style ...") is left to the toolkit.
  }
  if (!out.forward.empty() && out.record.empty()) {
    error = "--forward needs --record FILE: the local record file is what is forwarded, and the copy that keeps "
            "the records while the server cannot be reached";
    return false;
  }
  return true;
}

}  // namespace tvu
