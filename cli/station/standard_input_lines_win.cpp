#include "cli/station/standard_input_lines.h"

#include <conio.h>
#include <windows.h>

namespace tvu {

bool StandardInputLines::ReadAvailable() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return false;
  switch (GetFileType(in)) {
    case FILE_TYPE_CHAR: {
      // The console: the keys typed so far, echoed as they come.
      while (_kbhit() != 0) {
        const int c = _getch();
        if (c == '\r') {
          partial_ += '\n';
          _putch('\r');
          _putch('\n');
        } else if (c == 26) {  // Ctrl-Z: the end of the input
          return false;
        } else if (c == '\b') {
          if (!partial_.empty() && partial_.back() != '\n') partial_.pop_back();
        } else if (c == 0 || c == 0xE0) {
          (void)_getch();  // a function or arrow key's second half
        } else {
          partial_ += static_cast<char>(c);
          _putch(c);
        }
      }
      return true;
    }
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr) == 0) return false;
      while (available > 0) {
        char buffer[1024];
        DWORD got = 0;
        const DWORD want = available < sizeof buffer ? available : static_cast<DWORD>(sizeof buffer);
        if (ReadFile(in, buffer, want, &got, nullptr) == 0 || got == 0) return false;
        partial_.append(buffer, got);
        available -= got;
      }
      return true;
    }
    default: {
      // A file: read at once.
      char buffer[4096];
      DWORD got = 0;
      if (ReadFile(in, buffer, sizeof buffer, &got, nullptr) == 0 || got == 0) return false;
      partial_.append(buffer, got);
      return true;
    }
  }
}

}  // namespace tvu
