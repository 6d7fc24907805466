// The capture log of whole runs against the virtual unit, compared with stored golden lists: the
// same "[pn]" state sequence and the same "[out]", block, "[fsh]" and "[mem]" lines, in the same
// order. Times are stripped; "[in]" lines are left out (they depend on when bytes arrive).
// TVU_UPDATE_GOLDEN=1 rewrites the golden files from the current program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/unit_images.h"
#include "tests/support/hex_expect.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::SimulatedRun;
using testing::WriteHexFirmware;

bool IsBlockLine(const std::string& l) {
  return l.rfind("[info  ]", 0) == 0 || l.rfind("[B0-128]", 0) == 0 || l.rfind("[B128+ ]", 0) == 0;
}

// The log's lines from their tag on. With `fold_blocks`, the block lines are taken out and
// summed into one digest line at the end, and runs of equal lines become one line with a count,
// so a run of thousands of blocks stays readable.
std::vector<std::string> Normalized(const std::string& log, bool fold_blocks) {
  std::vector<std::string> out;
  std::uint32_t digest = 2166136261u;  // FNV-1a over the block lines, in order
  int block_lines = 0;
  int repeat = 1;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tag = line.find('[');
    if (tag == std::string::npos) continue;
    line.erase(0, tag);
    if (line.rfind("[in]", 0) == 0) continue;
    if (fold_blocks && IsBlockLine(line)) {
      for (const char ch : line + "\n") digest = (digest ^ static_cast<std::uint8_t>(ch)) * 16777619u;
      ++block_lines;
      continue;
    }
    if (fold_blocks && !out.empty() && (out.back() == line || out.back().rfind(line + " x", 0) == 0)) {
      out.back() = line + " x" + std::to_string(++repeat);
      continue;
    }
    repeat = 1;
    out.push_back(line);
  }
  if (fold_blocks) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "[blocks] %d lines, digest %08X", block_lines, digest);
    out.emplace_back(buf);
  }
  return out;
}

std::string GoldenPath(const std::string& name) {
  const char* src = std::getenv("TVU_SOURCE_DIR");
  return std::string(src != nullptr ? src : ".") + "/tests/sim/golden/" + name + ".txt";
}

void ExpectGolden(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = GoldenPath(name);
  if (std::getenv("TVU_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << '\n';
    ASSERT_TRUE(out.good()) << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden file " << path;
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);) golden.push_back(l);
  const std::size_t n = std::min(golden.size(), lines.size());
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(lines[i], golden[i]) << name << ": line " << i + 1 << " differs";
  }
  EXPECT_EQ(lines.size(), golden.size()) << name << ": the log has another number of lines";
}

// A simulated run with the capture log switched on.
struct CapturedRun {
  explicit CapturedRun(sim::UnitOptions o) : run(o) {
    run.form->Guarded([this] { run.form->BtnCaptureFileClick(); });
  }
  // The whole log: capture is switched off first, so everything written is in the file.
  std::string Log() {
    if (run.form->capture->On()) run.form->Guarded([this] { run.form->BtnCaptureFileClick(); });
    return run.dir.Read("Capture.txt");
  }
  SimulatedRun run;
};

sim::UnitOptions FactoryUnit() {
  sim::UnitOptions o;
  o.jumpers_fitted = true;
  o.loader1 = testing::HexBytes(firmware::Loader1Hex());
  for (const std::string& piece : firmware::Loader2Pieces()) {
    const auto bytes = testing::HexBytes(piece);
    o.loader2.insert(o.loader2.end(), bytes.begin(), bytes.end());
  }
  return o;
}

struct UploadCase {
  const char* name;
  int blocks;
  void (*set)(sim::UnitOptions&);
  bool fold_blocks;
};
void PrintTo(const UploadCase& t, std::ostream* os) { *os << t.name; }

class CaptureGolden : public ::testing::TestWithParam<UploadCase> {};

TEST_P(CaptureGolden, UploadLogIsUnchanged) {
  const UploadCase& t = GetParam();
  sim::UnitOptions o;
  t.set(o);
  CapturedRun r(o);
  WriteHexFirmware(r.run.dir.File("fw.h86"), t.blocks, 11);
  ASSERT_TRUE(r.run.PrepareUpload(r.run.dir.File("fw.h86")));
  r.run.Upload();
  ASSERT_EQ(r.run.form->v.RunState, State::Idle);
  ExpectGolden(t.name, Normalized(r.Log(), t.fold_blocks));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CaptureGolden,
    ::testing::Values(
        UploadCase{"upload_faults",
                   6,
                   [](sim::UnitOptions& o) {
                     o.erase_errors = 1;
                     o.erase_ms = 150;  // the error after 150 ms, the erase complete after 300 ms
                     o.corrupt_block_n = 2;
                     o.drop_reply_n = 4;
                     o.unknown_line_at_block = 5;
                   },
                   false},
        UploadCase{"upload_failed", 6, [](sim::UnitOptions& o) { o.fail_upload_at_block = 3; }, false},
        UploadCase{"upload_2000_query", 2000, [](sim::UnitOptions&) {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureGolden, FactoryLogIsUnchanged) {
  CapturedRun r(FactoryUnit());
  ASSERT_TRUE(r.run.PrepareFactory());
  r.run.Factory();
  ASSERT_EQ(r.run.form->v.RunState, State::Idle);
  ExpectGolden("factory", Normalized(r.Log(), false));
}

}  // namespace
}  // namespace tvu
