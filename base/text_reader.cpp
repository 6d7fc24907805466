#include "base/text_reader.h"

namespace tvu {

void TextReader::Open(const std::string& path) { reader_.Open(path); }

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (!reader_.IsOpen()) return false;
  std::string_view view;
  if (!reader_.Next(view)) return false;
  line.assign(view);
  return true;
}

}  // namespace tvu
