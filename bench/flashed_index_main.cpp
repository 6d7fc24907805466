// The index of units flashed before, over a record file of a million earlier units: the time to
// build it beside the time to only read the file's lines. The file is made here, in a temporary
// directory, from records as the record file writes them: nine in ten successes, every unit with
// a serial number, three images, four ports.
//   tvu_flashed_index_bench [UNITS]          times the index over a file of UNITS records (1000000)
//   tvu_flashed_index_bench --write FILE [UNITS]   only writes the file (bench/station_serials_start.sh)
//   tvu_flashed_index_bench --load FILE      only builds the index of FILE (for a profiler)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "base/line_reader.h"
#include "record/run_record.h"
#include "station/flashed_index.h"

namespace {

const char* const kImages[] = {"5e8a1d3c9f0b2a4e6d7c8b9a0f1e2d3c4b5a69788796a5b4c3d2e1f0a9b8c7d6",
                               "0f1e2d3c4b5a69788796a5b4c3d2e1f0a9b8c7d65e8a1d3c9f0b2a4e6d7c8b9a",
                               "a9b8c7d65e8a1d3c9f0b2a4e6d7c8b9a0f1e2d3c4b5a69788796a5b4c3d2e1f0"};

void WriteRecords(const std::string& path, long units) {
  std::ofstream out(path, std::ios::binary);
  tvu::RecordSetup s;
  s.program = "tvuflash";
  s.version = "1.0.0";
  s.host = "line-3";
  s.device = "/dev/ttyUSB0";
  s.port_path = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0";
  s.usb_serial = "A9XK2L0Q";
  s.baud = 57600;
  s.kind = "main";
  s.input = "/srv/firmware/release.h86";
  const auto start = std::chrono::system_clock::now() - std::chrono::hours(24 * 365);
  for (long i = 0; i < units; ++i) {
    s.port = "COM" + std::to_string(3 + i % 4);
    s.unit_serial = "SN-" + std::to_string(1000000 + i);
    s.input_sha256 = kImages[(i / 1000) % 3];
    tvu::RunOutcome o;
    o.end = i % 10 == 9 ? tvu::RunEnd::TimedOut : tvu::RunEnd::ChecksumsMatch;
    o.blocks_total = 2112;
    o.file_checksum = o.unit_checksum = "4F2A";
    o.unit_software = "4.2";
    const auto t = start + std::chrono::seconds(30 * i);
    out << tvu::RunRecord(s, o, {t, t + std::chrono::seconds(160)}).dump() << '\n';
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string_view(argv[1]) == "--write") {
    WriteRecords(argv[2], argc >= 4 ? std::stol(argv[3]) : 1000000);
    return 0;
  }
  if (argc >= 3 && std::string_view(argv[1]) == "--load") {
    tvu::FlashedIndex index;
    index.Load(argv[2]);
    std::printf("%zu units\n", index.size());
    return 0;
  }
  const long units = argc >= 2 ? std::stol(argv[1]) : 1000000;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tvu-flashed-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "units.jsonl").string();
  WriteRecords(path, units);
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1048576;

  // The floor: the file's lines read and nothing done with them (the file in the page cache).
  auto t0 = std::chrono::steady_clock::now();
  tvu::LineReader reader;
  reader.Open(path);
  std::string_view line;
  std::size_t bytes = 0;
  while (reader.Next(line)) bytes += line.size();
  reader.Close();
  const double read = Seconds(t0);

  t0 = std::chrono::steady_clock::now();
  tvu::FlashedIndex index;
  index.Load(path);
  const double built = Seconds(t0);
  const bool found = index.Find("SN-1000000", kImages[0]) != nullptr;
  std::filesystem::remove_all(dir);

  std::printf("%ld records (%.0f MB): lines read in %.3f s, index of %zu units built in %.3f s (%.1f x the read)%s\n",
              units, megabytes, read, index.size(), built, read > 0 ? built / read : 0.0,
              found && bytes > 0 ? "" : "; the first unit was NOT found");
  std::printf("%s: under a second for the station to start\n", built < 1.0 ? "within" : "OVER");
  return found ? 0 : 1;
}
