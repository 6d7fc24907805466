#pragma once
// Input file preparation: the chosen file's extension decides what is done with it. Intel HEX
// (.h86, .mcs) is converted through a binary image, a binary image (.bin) is turned into blocks,
// an upload block file (.tvu) is checked and opened; anything else is reported (state 102).
#include "engine/run_context.h"

namespace tvu {

// Called by BtnChooseFileClick once InputFileName names an existing file. Leaves RunState at
// 104 (Intel HEX), 123 (binary image, BinFile open for reading), 42 (block file, through
// OpenBlockFile) or 102 (other extension).
//
// A file that is refused — a .bin that cannot be opened, is empty, or holds data past 4 MiB; a
// .tvu that cannot be read, fails the block file check or holds no block — leaves RunState 0,
// the files closed, the reason on the port line as an alarm and Choose File offered, and then the error is
// THROWN (FileError or InputError) so the caller's rest is skipped and the front end reports it
// as well.
//
// A .bin shorter than 4 MiB is accepted: the missing tail counts as erased flash (0xFF); a longer
// one only when everything past 4 MiB is 0xFF. The file line tells the file's size.
void PrepareInputFile(RunContext& c);

// Checks the block file that BlockFile is bound to, opens it for reading at its start, counts
// its blocks into BlockTotal, shows the run panel, sets Serial1 to UploadBaud and stores 42.
// Called for .tvu input and by BtnRepeatUploadClick. A file that fails the check is refused as
// described for PrepareInputFile (thrown after telling the display).
void OpenBlockFile(RunContext& c);

}  // namespace tvu
