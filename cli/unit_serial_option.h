#pragma once
// --unit-serial TEXT on a command run on one unit: the serial goes into the unit's record, checked
// against --serial-pattern; before an upload, a unit the record file says was flashed with this
// image already is asked about (y/N) unless --allow-reflash is given.
#include <iosfwd>
#include <string>

#include "cli/commands.h"
#include "record/run_record.h"

namespace tvu {

// Empty when the run may go on; else the refusal, ready to follow "error: ". The record gets the
// serial either way (a refused one too: the record says what was refused).
std::string UnitSerialRefusal(const CommonOptions& common, RecordSetup& record);

// Empty when the unit may be flashed: no serial, no --record file, no earlier success of this
// serial with this image in it, --allow-reflash, or the operator answers y on `in`. `prompt`
// shows the question. Else the refusal.
std::string ReflashRefusal(const CommonOptions& common, const RecordSetup& record, std::istream& in,
                           std::ostream& prompt);

}  // namespace tvu
