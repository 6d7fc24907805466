// tvu_convert_bench: the benchmark's helper.
//   tvu_convert_bench gen KIND FILE          writes a HEX test file: full (4 MiB, 16-byte records),
//                                            full32 (32-byte records), sparse, small (256 KiB), tiny (256 B)
//   tvu_convert_bench convert FILE.H86       converts FILE.H86 to FILE.BIN and FILE.TVU as the
//                                            window does (ConvertInput)
// Used by conversion.sh when the command line (tvuflash convert) is not built.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/hex_generator.h"
#include "engine/convert_input.h"

namespace {

int Generate(const std::string& kind, const std::string& path) {
  std::string text;
  if (kind == "full") {
    text = tvu::bench::FullImageHex(16);
  } else if (kind == "full32") {
    text = tvu::bench::FullImageHex(32);
  } else if (kind == "sparse") {
    text = tvu::bench::SparseImageHex();
  } else if (kind == "small") {
    text = tvu::bench::FullImageHex(16, 256 * 1024);
  } else if (kind == "tiny") {
    text = tvu::bench::FullImageHex(16, 256);
  } else {
    std::cerr << "unknown kind " << kind << "\n";
    return 2;
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  return out ? 0 : 1;
}

int Convert(const std::string& input) {
  const tvu::ConversionResult r = tvu::ConvertInput(input, 38400);
  if (!r.ready()) {
    std::cerr << "error: " << r.message << "\n";
    return 1;
  }
  std::cout << r.blocks << " blocks, chksum=" << r.checksum << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "gen" && argc == 4) return Generate(argv[2], argv[3]);
    if (cmd == "convert" && argc == 3) return Convert(argv[2]);
    std::cerr << "usage: tvu_convert_bench gen full|full32|sparse|small|tiny FILE | convert FILE.H86\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
