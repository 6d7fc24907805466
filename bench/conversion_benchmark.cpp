// Google Benchmark of the conversion's parts, in memory: HEX lines into the image, and the
// block file built from a full image.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "bench/hex_generator.h"
#include "image/block_file.h"
#include "image/hex_conversion.h"

namespace {

// Cuts the text at each LF, drops a CR before it and feeds the lines to a fresh converter,
// numbered from 1. It stops at the end of the text or once the converter has seen the end record.
void ConvertText(const std::string& text, std::vector<std::uint8_t>& image) {
  tvu::HexConversion conv(image, "bench");
  std::string_view rest(text);
  long n = 0;
  while (!rest.empty() && !conv.end_seen()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    conv.TakeLine(line, ++n);
    // A last line without LF leaves nothing to read, which ends the loop.
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  }
}

void BM_HexFull4MiB(benchmark::State& state) {
  const std::string text = tvu::bench::FullImageHex(static_cast<std::size_t>(state.range(0)));
  // Allocated once outside the timed loop, so later passes write over the image of the pass
  // before.
  std::vector<std::uint8_t> image(4u << 20, 0xFF);
  for (auto _ : state) {
    ConvertText(text, image);
    benchmark::DoNotOptimize(image.data());
  }
  // The rate counts bytes of HEX text, not bytes of the image.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_HexFull4MiB)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_BuildBlocksFull4MiB(benchmark::State& state) {
  std::vector<std::uint8_t> image(4u << 20);
  // Gives 7, 38, 69 and so on; 31 is odd, so every 256 consecutive bytes hold each value once.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31 + 7);
  std::size_t written = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the size of one file, not the sum over all
    // passes.
    written = 0;
    const auto r = tvu::BuildBlocks(image, [&written](const std::uint8_t*, std::size_t n) { written += n; });
    benchmark::DoNotOptimize(r.checksum);
  }
  state.counters["file_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_BuildBlocksFull4MiB)->Unit(benchmark::kMillisecond);

void BM_BuildBlocksErased4MiB(benchmark::State& state) {
  std::vector<std::uint8_t> image(4u << 20, 0xFF);
  for (auto _ : state) {
    const auto r = tvu::BuildBlocks(image, [](const std::uint8_t*, std::size_t) {});
    benchmark::DoNotOptimize(r.checksum);
  }
}
BENCHMARK(BM_BuildBlocksErased4MiB)->Unit(benchmark::kMillisecond);

}  // namespace
