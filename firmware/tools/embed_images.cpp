// Build-time tool: checks a directory of unit images and writes them into a C++ source file as tables of
// text lines, which the tvu_firmware library compiles in.
//
// Usage: tvu_embed_images [--stand-ins <directory>] <image-directory> <output.cpp> [<depfile>]
//
// With --stand-ins, the images are compared with the stand-in images of that directory: when any of the
// unit-side images (boot block, flash code, loaders) is one of them, whatever directory it came from and
// whatever its line ends or the case of its digits, the program is built knowing that it carries stand-ins.
//
// The program sends the boot block line by line to the bootstrap loader and converts the flash code into
// a 64 KiB image without looking at checksums or record types it does not expect, so anything it could not
// carry through is refused here, with "<file>:<line>: error: <what>", and the tool exits with status 1.
// Lines are carried verbatim (either case of hexadecimal digits); a CR before the LF is dropped.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxLineLength = 255;  // the program holds every text line in at most 255 characters

class Diagnostics {
 public:
  void Error(const fs::path& file, std::size_t line, const std::string& what) {
    std::ostringstream s;
    s << file.string() << ':' << line << ": error: " << what;
    messages_.push_back(s.str());
  }
  void Error(const fs::path& file, const std::string& what) { messages_.push_back(file.string() + ": error: " + what); }
  bool Any() const { return !messages_.empty(); }
  void Print() const {
    for (const auto& m : messages_) std::cerr << m << '\n';
  }

 private:
  std::vector<std::string> messages_;
};

std::string Hex2(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

std::string Hex(unsigned v, int digits) {
  std::string s;
  for (int i = digits - 1; i >= 0; --i) s += "0123456789ABCDEF"[(v >> (4 * i)) & 0xF];
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Shown(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  return "byte 0x" + Hex2(u);
}

// Reads a text file as lines. Returns nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return std::nullopt;
  const std::string text = all.str();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Decodes hexadecimal digit pairs; on failure tells why.
std::optional<std::vector<std::uint8_t>> DecodeHex(const std::string& text, std::size_t first_column, std::string& why) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (HexValue(text[i]) < 0) {
      why = "character " + std::to_string(first_column + i) + " (" + Shown(text[i]) + ") is not a hexadecimal digit";
      return std::nullopt;
    }
  }
  if (text.size() % 2 != 0) {
    why = "odd number of hexadecimal digits (" + std::to_string(text.size()) + ")";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
  return bytes;
}

struct Record {
  std::uint8_t count = 0;
  std::uint16_t address = 0;
  std::uint8_t type = 0;
  std::vector<std::uint8_t> data;
  std::uint8_t checksum = 0;
};

// An Intel HEX record line: ":" then byte count, address, type, data and checksum as digit pairs.
std::optional<Record> ParseRecord(const std::string& line, std::string& why) {
  if (line.empty()) {
    why = "empty line";
    return std::nullopt;
  }
  if (line.size() > kMaxLineLength) {
    why = "line of " + std::to_string(line.size()) + " characters; the program reads at most " +
          std::to_string(kMaxLineLength);
    return std::nullopt;
  }
  if (line[0] != ':') {
    why = "a record line starts with ':', found " + Shown(line[0]);
    return std::nullopt;
  }
  auto bytes = DecodeHex(line.substr(1), 2, why);
  if (!bytes) return std::nullopt;
  if (bytes->size() < 5) {
    why = "too short for a record (byte count, address, type and checksum)";
    return std::nullopt;
  }
  Record r;
  r.count = (*bytes)[0];
  r.address = static_cast<std::uint16_t>((*bytes)[1] << 8 | (*bytes)[2]);
  r.type = (*bytes)[3];
  if (bytes->size() != 5u + r.count) {
    why = "byte count " + Hex2(r.count) + " does not match the " + std::to_string(bytes->size() - 5) +
          " data bytes on the line";
    return std::nullopt;
  }
  r.data.assign(bytes->begin() + 4, bytes->end() - 1);
  r.checksum = bytes->back();
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < bytes->size(); ++i) sum += (*bytes)[i];
  const auto expected = static_cast<std::uint8_t>(-sum & 0xFFu);
  if (r.checksum != expected) {
    why = "record checksum is " + Hex2(r.checksum) + ", expected " + Hex2(expected);
    return std::nullopt;
  }
  return r;
}

bool IsBaseRecordShape(const Record& r) { return r.count == 2 && r.address == 0; }

// Checks the parts common to every image: each line a valid record, the end-of-file record last and only
// last. `check` sees every valid record with its line number.
template <typename Check>
void CheckImage(const fs::path& file, const std::vector<std::string>& lines, Diagnostics& diag, Check check) {
  if (lines.empty()) {
    diag.Error(file, 1, "empty file; an image needs at least its end-of-file record");
    return;
  }
  bool last_valid = false;
  bool last_is_end = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t n = i + 1;
    const bool is_last = n == lines.size();
    std::string why;
    const auto r = ParseRecord(lines[i], why);
    if (!r) {
      diag.Error(file, n, why);
      continue;
    }
    if (r->type == 0x01) {
      if (r->count != 0) diag.Error(file, n, "end-of-file record with byte count " + Hex2(r->count) + ", expected 00");
      if (!is_last)
        diag.Error(file, n,
                   "end-of-file record is not the last line (" + std::to_string(lines.size() - n) +
                       " more lines follow, and would not be read)");
    }
    if (is_last) {
      last_valid = true;
      last_is_end = r->type == 0x01;
    }
    check(*r, n);
  }
  if (last_valid && !last_is_end) diag.Error(file, lines.size(), "the last line is not the end-of-file record");
}

void CheckBootBlock(const fs::path& file, const std::vector<std::string>& lines, Diagnostics& diag) {
  CheckImage(file, lines, diag, [&](const Record& r, std::size_t n) {
    // The loader answers each line with the two's complement of the sum of the bytes it was sent, which
    // the program expects to be the line's checksum (plus 2 for an extended linear address line).
    unsigned answer = r.checksum;
    switch (r.type) {
      case 0x00:
        break;
      case 0x01:
        if (r.address != 0)
          diag.Error(file, n, "end-of-file record with address " + Hex(r.address, 4) + "; the loader expects 0000");
        break;
      case 0x04:
        if (!IsBaseRecordShape(r)) {
          diag.Error(file, n, "extended linear address record must have byte count 02 and address 0000");
          return;
        }
        if (r.data[0] != 0) {
          diag.Error(file, n,
                     "upper address byte is " + Hex2(r.data[0]) +
                         "; it must be 00, since the loader is sent only the low byte");
          return;
        }
        answer = (answer + 2) & 0xFFu;
        break;
      case 0x02:
        diag.Error(file, n,
                   "record type 02 (extended segment address) is not handled by the bootstrap loader; use type 04");
        return;
      default:
        diag.Error(file, n, "record type " + Hex2(r.type) + " is not allowed in the boot block (only 00, 01 and 04)");
        return;
    }
    if (answer == 0)
      diag.Error(file, n,
                 "the loader's answer to this line would be 00, which never reaches the program's received text");
  });
}

void CheckFlashCode(const fs::path& file, const std::vector<std::string>& lines, Diagnostics& diag) {
  std::uint32_t segment_base = 0;
  CheckImage(file, lines, diag, [&](const Record& r, std::size_t n) {
    switch (r.type) {
      case 0x00: {
        const std::uint32_t first = segment_base * 16u + r.address;
        const std::uint32_t end = first + r.count;
        if (end > 0x10000u)
          diag.Error(file, n,
                     "data at 0x" + Hex(first, 5) + " to 0x" + Hex(end - 1, 5) +
                         " lie beyond the 64 KiB flash code image");
        break;
      }
      case 0x01:
        break;
      case 0x02:
        if (!IsBaseRecordShape(r)) {
          diag.Error(file, n, "extended segment address record must have byte count 02 and address 0000");
          return;
        }
        segment_base = static_cast<std::uint32_t>(r.data[0] << 8 | r.data[1]);
        break;
      case 0x04:
        if (!IsBaseRecordShape(r)) {
          diag.Error(file, n, "extended linear address record must have byte count 02 and address 0000");
          return;
        }
        if (r.data[0] != 0 || r.data[1] != 0)
          diag.Error(file, n,
                     "extended linear address " + Hex2(r.data[0]) + Hex2(r.data[1]) +
                         " lies beyond the 64 KiB flash code image (only 0000 is accepted)");
        break;
      default:
        diag.Error(file, n, "record type " + Hex2(r.type) + " is not allowed in the flash code (only 00, 01, 02, and 04 0000)");
    }
  });
}

// A loader: lines of hexadecimal digit pairs with the given byte counts.
void CheckLoader(const fs::path& file, const std::vector<std::string>& lines, const std::string& name,
                 const std::vector<std::size_t>& piece_bytes, Diagnostics& diag) {
  std::string sizes;
  std::size_t total = 0;
  for (std::size_t i = 0; i < piece_bytes.size(); ++i) {
    sizes += (i == 0 ? "" : i + 1 == piece_bytes.size() ? " and " : ", ") + std::to_string(piece_bytes[i]);
    total += piece_bytes[i];
  }
  const std::string form = piece_bytes.size() == 1
                               ? name + " is one line of " + std::to_string(total) + " bytes (" +
                                     std::to_string(2 * total) + " hexadecimal digits)"
                               : name + " is " + std::to_string(total) + " bytes on " +
                                     std::to_string(piece_bytes.size()) + " lines of " + sizes + " bytes";
  if (lines.size() != piece_bytes.size()) {
    diag.Error(file, lines.empty() ? 1 : lines.size(), "found " + std::to_string(lines.size()) + " lines; " + form);
    return;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string why;
    const auto bytes = DecodeHex(lines[i], 1, why);
    if (!bytes) {
      diag.Error(file, i + 1, why);
    } else if (bytes->size() != piece_bytes[i]) {
      diag.Error(file, i + 1,
                 "line of " + std::to_string(bytes->size()) + " bytes, expected " + std::to_string(piece_bytes[i]) +
                     "; " + form);
    }
  }
}

void CheckCable(const fs::path& file, const std::vector<std::string>& lines, Diagnostics& diag) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() > kMaxLineLength)
      diag.Error(file, i + 1,
                 "line of " + std::to_string(lines[i].size()) + " characters; the program shows at most " +
                     std::to_string(kMaxLineLength));
}

// A C++ string literal holding `text` exactly.
std::string Literal(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
      s += c;
    } else {
      s += '\\';
      s += static_cast<char>('0' + ((u >> 6) & 7));
      s += static_cast<char>('0' + ((u >> 3) & 7));
      s += static_cast<char>('0' + (u & 7));
    }
  }
  return s + "\"";
}

std::string CommentSafe(const std::string& text) {
  std::string s;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    s += (u >= 0x20 && u < 0x7F) ? c : '?';
  }
  return s;
}

struct Image {
  const char* file;
  const char* symbol;
  std::vector<std::string> lines;
};

// The same lines, whatever the case of their letters.
bool SameLines(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t k = 0; k < a[i].size(); ++k) {
      if (std::toupper(static_cast<unsigned char>(a[i][k])) != std::toupper(static_cast<unsigned char>(b[i][k]))) {
        return false;
      }
    }
  }
  return true;
}

std::string Generate(const fs::path& dir, const std::vector<Image>& images, bool stand_ins) {
  std::ostringstream o;
  o << "// Generated by tvu_embed_images from " << CommentSafe(dir.string()) << ". Do not edit.\n"
    << "#include \"firmware/image_data.h\"\n\n"
    << "namespace tvu::firmware::data {\n\n"
    << "const bool kStandInImages = " << (stand_ins ? "true" : "false") << ";\n";
  for (const auto& image : images) {
    o << "\n// " << image.file << "\n"
      << "static const TextLine k" << image.symbol << "Lines[] = {\n";
    for (const auto& line : image.lines) o << "    {" << Literal(line) << ", " << line.size() << "},\n";
    o << "    {nullptr, 0},\n};\n"
      << "const TextList k" << image.symbol << " = {k" << image.symbol << "Lines, " << image.lines.size() << "};\n";
  }
  o << "\n}  // namespace tvu::firmware::data\n";
  return o.str();
}

std::string DepfilePath(const fs::path& p) {
  std::string s;
  for (char c : p.string()) {
    if (c == ' ' || c == '#' || c == '\\') s += '\\';
    if (c == '$') s += '$';
    s += c;
  }
  return s;
}

bool WriteFile(const fs::path& path, const std::string& content) {
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  const char* const program = argv[0];
  fs::path stand_in_dir;
  if (argc >= 3 && std::string(argv[1]) == "--stand-ins") {
    stand_in_dir = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: " << program << " [--stand-ins <directory>] <image-directory> <output.cpp> [<depfile>]\n";
    return 2;
  }
  const fs::path dir = argv[1];
  const fs::path output = argv[2];

  std::vector<Image> images = {
      {"boot_block.h86", "BootBlock", {}},
      {"flash_code_modem.h86", "FlashCodeModem", {}},
      {"flash_code_converter.h86", "FlashCodeConverter", {}},
      {"loader1.hex", "Loader1", {}},
      {"loader2.hex", "Loader2", {}},
      {"cable.txt", "Cable", {}},
  };

  Diagnostics diag;
  for (auto& image : images) {
    const fs::path file = dir / image.file;
    auto lines = ReadLines(file);
    if (!lines) {
      std::error_code ec;
      diag.Error(file, fs::exists(file, ec) ? "cannot be read" : "missing: the image directory must hold this file");
      continue;
    }
    image.lines = std::move(*lines);
    const std::string name = image.file;
    if (name == "boot_block.h86") {
      CheckBootBlock(file, image.lines, diag);
    } else if (name == "flash_code_modem.h86" || name == "flash_code_converter.h86") {
      CheckFlashCode(file, image.lines, diag);
    } else if (name == "loader1.hex") {
      CheckLoader(file, image.lines, "Loader 1", {32}, diag);
    } else if (name == "loader2.hex") {
      CheckLoader(file, image.lines, "Loader 2", {56, 56, 60}, diag);
    } else {
      CheckCable(file, image.lines, diag);
    }
  }

  if (diag.Any()) {
    diag.Print();
    std::error_code ignored;
    fs::remove(output, ignored);  // never leave images from an earlier run to be built in
    return 1;
  }

  // The cable description is no unit-side code: a copy of the stand-in's is what the maker's set
  // is told to use.
  bool stand_ins = false;
  std::vector<fs::path> compared;
  if (!stand_in_dir.empty()) {
    for (const auto& image : images) {
      if (image.file == std::string("cable.txt")) continue;
      compared.push_back(stand_in_dir / image.file);
      const auto stand_in = ReadLines(stand_in_dir / image.file);
      if (stand_in && SameLines(*stand_in, image.lines)) stand_ins = true;
    }
  }

  if (!WriteFile(output, Generate(dir, images, stand_ins))) {
    std::cerr << output.string() << ": error: cannot be written\n";
    return 1;
  }
  if (argc == 4) {
    std::string deps = DepfilePath(output) + ":";
    for (const auto& image : images) deps += " " + DepfilePath(fs::absolute(dir / image.file));
    for (const auto& file : compared) deps += " " + DepfilePath(fs::absolute(file));
    if (!WriteFile(argv[3], deps + "\n")) {
      std::cerr << argv[3] << ": error: cannot be written\n";
      return 1;
    }
  }
  return 0;
}
