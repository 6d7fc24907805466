#include "cli/station/standard_input_lines.h"

#include <windows.h>

namespace tvu {
namespace {

// Standard input is read by a thread of its own, which waits in ReadFile: a pipe cannot be asked
// what it holds everywhere (Wine's pipes from a POSIX shell refuse PeekNamedPipe), and the
// console gives its lines only with Enter, echoing what is typed as it comes. The station takes
// what has arrived on its own thread, each tick.
struct InputReader {
  CRITICAL_SECTION lock;
  std::string arrived;
  bool ended = false;

  InputReader() {
    InitializeCriticalSection(&lock);
    HANDLE thread = CreateThread(nullptr, 0, &InputReader::Run, this, 0, nullptr);
    if (thread == nullptr) {
      ended = true;
    } else {
      CloseHandle(thread);
    }
  }

  static DWORD WINAPI Run(void* self) {
    auto* reader = static_cast<InputReader*>(self);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
      char buffer[1024];
      DWORD got = 0;
      const bool ok = in != nullptr && in != INVALID_HANDLE_VALUE && ReadFile(in, buffer, sizeof buffer, &got, nullptr) != 0;
      EnterCriticalSection(&reader->lock);
      if (ok && got > 0) {
        reader->arrived.append(buffer, got);
      } else {
        reader->ended = true;
      }
      const bool ended = reader->ended;
      LeaveCriticalSection(&reader->lock);
      if (ended) return 0;
    }
  }
};

// One for the process: its thread stays in ReadFile until the input ends or the process does.
InputReader& Reader() {
  static InputReader* reader = new InputReader();
  return *reader;
}

}  // namespace

bool StandardInputLines::ReadAvailable() {
  InputReader& r = Reader();
  EnterCriticalSection(&r.lock);
  partial_ += r.arrived;
  r.arrived.clear();
  const bool ended = r.ended;
  LeaveCriticalSection(&r.lock);
  return !ended;
}

}  // namespace tvu
