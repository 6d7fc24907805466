#pragma once
// The width of the terminal standard output is on (80 when it cannot be told).
namespace tvu {
int TerminalColumns();
}  // namespace tvu
