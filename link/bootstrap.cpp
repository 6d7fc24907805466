#include "link/bootstrap.h"

#include <string>

#include "base/file_error.h"
#include "link/commands.h"

namespace tvu {
namespace {

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Two hexadecimal digits as a byte; anything else is the integer conversion's error.
std::uint8_t HexPair(std::string_view pair) {
  const int hi = pair.size() == 2 ? HexDigit(pair[0]) : -1;
  const int lo = pair.size() == 2 ? HexDigit(pair[1]) : -1;
  if (hi < 0 || lo < 0) throw InputError("'$" + std::string(pair) + "' is not a valid integer value");
  return static_cast<std::uint8_t>(hi * 16 + lo);
}

// Characters `from` to `to` of `line`, counted from 1 (as much of them as the line has).
std::string_view Chars(std::string_view line, std::size_t from, std::size_t to) {
  if (from > line.size() || to < from) return {};
  return line.substr(from - 1, to - from + 1);
}

}  // namespace

void SendHexText(Line& c, std::string_view hex) {
  if (hex.empty()) return;
  c.v.RxText.clear();
  c.CaptureWrite(hex, "[out]");
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) WriteByte(c, HexPair(hex.substr(i, 2)));
}

std::uint8_t NextBootLine(Line& c, const std::vector<std::string>& lines) {
  RunVars& v = c.v;
  ++v.LineNumber;
  ++v.MemoLineIndex;
  if (v.HexEndSeen) return v.LineCheckChar;

  if (v.MemoLineIndex < 0 || static_cast<std::size_t>(v.MemoLineIndex) >= lines.size()) {
    throw InputError("the boot block image has no line " + std::to_string(v.MemoLineIndex + 1));
  }
  const ShortText line(lines[static_cast<std::size_t>(v.MemoLineIndex)]);
  c.CaptureWrite(line, "[mem]");

  const std::string_view l = line;
  const std::size_t n = l.size();
  std::uint8_t answer = HexPair(n >= 2 ? l.substr(n - 2) : l);
  const char type = n >= 9 ? l[8] : '\0';  // the record type's second digit
  switch (type) {
    case '0':
      // Type, count, address and data: the bytes the line's checksum covers.
      v.LoaderText = "00" + std::string(Chars(l, 2, 7)) + std::string(Chars(l, 10, n - 2));
      break;
    case '1':
      v.LoaderText = "01";
      v.HexEndSeen = true;
      break;
    case '4':
      // Only the low byte of the upper address goes out; the count (02) is not sent either,
      // so the answer is the line's checksum plus 2 while the high byte is 00.
      v.LoaderText = "04" + std::string(Chars(l, 12, 13));
      answer = static_cast<std::uint8_t>(answer + 2);
      break;
    default:
      v.LoaderText.clear();
      break;
  }
  return answer;
}

}  // namespace tvu
