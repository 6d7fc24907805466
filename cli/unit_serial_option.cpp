#include "cli/unit_serial_option.h"

#include <exception>
#include <iostream>
#include <unistd.h>

#include "cli/operator_session.h"
#include "cli/scripted_operator.h"
#include "record/record_file.h"
#include "station/flashed_index.h"
#include "station/serial_text.h"

namespace tvu {

std::string UnitSerialRefusal(const CommonOptions& common, RecordSetup& record) {
  record.unit_serial = common.unit_serial;
  if (common.unit_serial.empty()) {
    if (common.serial_rule.pattern.empty()) return {};
    return "--serial-pattern asks for the unit's serial number: give it with --unit-serial TEXT";
  }
  const std::string refusal = SerialPattern(common.serial_rule.pattern).Refusal(common.unit_serial);
  // What was refused stays in the record only when it is text a record can hold.
  if (!SerialTextProblem(common.unit_serial).empty()) record.unit_serial.clear();
  return refusal;
}

std::string ReflashRefusal(const CommonOptions& common, const RecordSetup& record, std::istream& in,
                           std::ostream& prompt) {
  if (record.unit_serial.empty() || record.input_sha256.empty() || common.record.empty() ||
      common.record == kStandardOutput) {
    return {};
  }
  FlashedIndex flashed;
  try {
    flashed.Load(AbsolutePath(common.record));
  } catch (const std::exception& e) {
    return e.what();
  }
  const FlashedUnit* earlier = flashed.Find(record.unit_serial, record.input_sha256);
  if (earlier == nullptr) return {};
  const std::string text = FlashedBeforeText(record.unit_serial, *earlier);
  if (common.serial_rule.allow_reflash) {
    std::cerr << "warning: " << text << "; flashed again (--allow-reflash)" << std::endl;
    return {};
  }
  prompt << text << ": flash it again? (y/N) " << std::flush;
  std::string answer;
  if (!g_stop_requested && std::getline(in, answer)) {
    // A piped answer is not echoed: the question's line ends here.
    if (isatty(STDIN_FILENO) == 0) prompt << answer << std::endl;
    const std::string word = TrimSerial(answer);
    if (word == "y" || word == "Y" || word == "yes" || word == "Yes" || word == "YES") return {};
  } else {
    prompt << std::endl;
  }
  return text + ": not flashed again (answer y, or give --allow-reflash)";
}

}  // namespace tvu
