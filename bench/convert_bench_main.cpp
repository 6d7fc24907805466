// tvu_convert_bench: the benchmark's helper.
//   tvu_convert_bench gen full|sparse FILE   writes a HEX test file
//   tvu_convert_bench convert FILE.H86       converts FILE.H86 to FILE.BIN and FILE.TVU through
//                                            CreateEmptyImage, ConvertHexToImage, BuildBlockFile
// Used by conversion.sh when the command line (tvuflash convert) is not built.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "base/clock.h"
#include "bench/hex_generator.h"
#include "capture/capture_log.h"
#include "image/block_file.h"
#include "image/file_names.h"
#include "engine/conversion_steps.h"
#include "tests/support/test_comm_driver.h"
#include "serial/tserial.h"
#include "engine/run_context.h"
#include "ui/form1_controls.h"

namespace {

int Generate(const std::string& kind, const std::string& path) {
  const std::string text = kind == "sparse" ? tvu::bench::SparseImageHex() : tvu::bench::FullImageHex(16);
  std::ofstream out(path, std::ios::binary);
  out << text;
  return out ? 0 : 1;
}

int Convert(const std::string& input) {
  tvu::TestCommDriver driver;
  tvu::ManualClock clock;
  tvu::Form1Controls ui;
  tvu::RunVars v;
  tvu::TSerial serial(driver);
  tvu::CaptureLog capture(clock);
  tvu::RunContext c{v, ui, serial, capture, clock, {}};
  const tvu::InputFileParts parts = tvu::SplitInputFileName(input);
  v.MainUpload = true;
  v.InputFileName = input;
  v.BinFileName = parts.base + ".BIN";
  v.BlockFileName = parts.base + ".TVU";
  tvu::CreateEmptyImage(c);
  tvu::ConvertHexToImage(c);
  v.BlockFile.Assign(v.BlockFileName);
  v.BlockFile.Rewrite();
  tvu::BuildBlockFile(c);
  v.BlockFile.Close();
  std::cout << v.BlockTotal << " blocks, chksum=" << v.LastReply.str() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "gen" && argc == 4) return Generate(argv[2], argv[3]);
    if (cmd == "convert" && argc == 3) return Convert(argv[2]);
    std::cerr << "usage: tvu_convert_bench gen full|sparse FILE | convert FILE.H86\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
}
