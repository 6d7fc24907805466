#pragma once
// The system's part of opening a report's input (record_input_posix.cpp, record_input_win.cpp):
// handles whose Read fills the buffer unless the input ends or a read fails, and which give up at
// an interrupted read (errno EINTR) so that the caller can look at its stop flag.
#include <cstdint>
#include <memory>
#include <string>

#include "base/file_system.h"

namespace tvu::report {

// A regular file of at most `max_bytes`; throws FileError saying what else the name is (a device,
// a named pipe, a folder) or that the file is too long. A named pipe is never waited for.
std::unique_ptr<FileHandle> OpenRegularRecordFile(const std::string& path, std::int64_t max_bytes);
// Standard input as it is (a file, a pipe, a terminal); it stays open after Close.
std::unique_ptr<FileHandle> OpenStandardInputForRecords();

}  // namespace tvu::report
