/*
 * Keeps records through one Win32 handle, stored as an integer so that the class needs no Windows
 * types. The constructor either duplicates standard output or opens a disk file for appending.
 * AppendLine then writes and flushes through that handle, and the destructor closes it. Failures
 * surface as FileError, with the system's reason added where a Win32 call reported one.
 */
#include <windows.h>

#include "base/file_error.h"
#include "base/wide_text_win.h"
#include "record/record_file.h"

namespace tvu {
namespace {

// Call this straight after the failing call, since another Win32 call may replace the value
// GetLastError returns.
[[noreturn]] void ThrowLastError(const std::string& path, const std::string& what) {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                 sizeof text, nullptr);
  std::string reason = what;
  // System messages usually end in a full stop and a line break; these are trimmed so the reason
  // fits on one line. With no message, only `what` is reported.
  std::string system(text);
  while (!system.empty() && (system.back() == '\n' || system.back() == '\r' || system.back() == '.')) system.pop_back();
  if (!system.empty()) reason += ": " + system;
  throw FileError(path, reason);
}

HANDLE Handle(long long h) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(h)); }

}  // namespace

RecordFile::RecordFile(const std::string& path) : path_(path) {
  if (path == kStandardOutput) {
    HANDLE h = INVALID_HANDLE_VALUE;
    // A duplicate gives this object a handle of its own, so closing it in the destructor leaves
    // the process's standard output open.
    if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &h, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      ThrowLastError("standard output", "cannot be used for the record");
    }
    handle_ = static_cast<long long>(reinterpret_cast<INT_PTR>(h));
    return;
  }
  // Append access without general write access puts each write at the end of the file. OPEN_ALWAYS
  // keeps an existing file's records, and the share mode lets others read meanwhile.
  const HANDLE h = CreateFileW(WideText(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) ThrowLastError(path, "cannot be opened for the record");
  if (GetFileType(h) != FILE_TYPE_DISK) {
    // A pipe, a console or a device such as NUL: no place to keep records.
    CloseHandle(h);
    // The destructor does not run for a constructor that throws, hence the explicit close before
    // this.
    throw FileError(path, "cannot be opened for the record: it is not a regular file, and the record must be one "
                          "(or - for standard output)");
  }
  handle_ = static_cast<long long>(reinterpret_cast<INT_PTR>(h));
}

// The file is held open without FILE_SHARE_DELETE: nobody can delete, move or replace it meanwhile.
std::string RecordFile::Gone() const { return {}; }

RecordFile::~RecordFile() {
  // -1 is both the field's initial value and INVALID_HANDLE_VALUE as an integer.
  if (handle_ != -1) CloseHandle(Handle(handle_));
}

void RecordFile::AppendLine(const std::string& line) {
  const HANDLE h = Handle(handle_);
  const std::string text = line + "\n";
  LARGE_INTEGER before{};
  const bool sized = GetFileSizeEx(h, &before) != 0;
  DWORD written = 0;
  if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    ThrowLastError(path_, "the record could not be written");
  }
  // Success from WriteFile is not enough: if 120 of 200 bytes were written, the call still ends in
  // an exception.
  if (written != text.size()) {
    // Half a line would spoil the file for every reader: take it back.
    if (sized) {
      const HANDLE back = CreateFileW(WideText(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (back != INVALID_HANDLE_VALUE) {
        if (SetFilePointerEx(back, before, nullptr, FILE_BEGIN)) SetEndOfFile(back);
        CloseHandle(back);
      }
    }
    throw FileError(path_, "the record could not be written whole");
  }
  // Standard output (a console, a pipe) has no disk to reach.
  if (path_ != kStandardOutput && !FlushFileBuffers(h)) ThrowLastError(path_, "the record could not be flushed to the disk");
}

}  // namespace tvu
