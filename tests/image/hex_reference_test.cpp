// Our Intel HEX conversion against two independent tools: the .BIN it writes must be byte for
// byte what binutils' objcopy makes of the same file (gap fill 0xFF, padded to 4 MiB), and what
// srecord's srec_cat makes of it wherever srec_cat follows the same address rules. Generated
// files cover 16-, 32- and 255-byte records, CR LF and LF, types 02 and 04, lower-case digits,
// records crossing a 64 KiB boundary, lines after the end record and a missing end record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/conversion_steps.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

constexpr std::uint32_t kImage = 4u << 20;

// Returns the first match in PATH order, or an empty string, on which the tests skip. An empty
// PATH entry means the current directory, as in the shell. The error_code overload keeps an
// unreadable directory from throwing.
std::string FindOnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / tool;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Makes one shell word of a path, even with spaces; the text must not hold a single quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A small deterministic generator, so a failure can be reproduced.
struct Lcg {
  std::uint32_t s;
  std::uint8_t Next() {
    s = s * 1664525u + 1013904223u;
    // The high byte is taken because the low bits of such a generator repeat after short cycles.
    return static_cast<std::uint8_t>(s >> 24);
  }
  // Gives 0 to n - 1 and moves the same state on as Next, so the order of calls decides the data.
  // n must not be 0.
  std::uint32_t Below(std::uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  }
};

// Builds the text of one Intel HEX file in memory, with the digit case and line end chosen at
// construction. Record writes a record as told; Linear sits on top of it and adds base records
// where the address needs them.
class HexWriter {
 public:
  HexWriter(bool lower, const char* eol) : lower_(lower), eol_(eol) {}

  void Record(unsigned type, unsigned offset, const std::vector<std::uint8_t>& data) {
    const char* d = lower_ ? "0123456789abcdef" : "0123456789ABCDEF";
    auto byte = [&](unsigned v) {
      text += d[(v >> 4) & 0xF];
      text += d[v & 0xF];
    };
    unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
    text += ':';
    byte(static_cast<unsigned>(data.size()));
    byte((offset >> 8) & 0xFF);
    byte(offset & 0xFF);
    byte(type);
    for (std::uint8_t b : data) {
      byte(b);
      sum += b;
    }
    // The checksum brings the sum of the record's bytes to 0 modulo 256. Base(4, 3) sums to 2 + 4
    // + 3 = 9 and gets F7; the outer mask turns 0x100 into 00 when the sum is already 0.
    byte((0x100 - (sum & 0xFF)) & 0xFF);
    text += eol_;
  }
  // The value goes out high byte first. linear_ is not updated, so a later Linear call would not
  // know of this base; a case below uses either Base or Linear, not both.
  void Base(unsigned type, unsigned value) { Record(type, 0, {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}); }
  void End() { Record(1, 0, {}); }

  // Data at an absolute address with extended linear bases, in records of `size` bytes that
  // do not cross a 64 KiB boundary.
  void Linear(std::uint32_t address, const std::vector<std::uint8_t>& bytes, std::size_t size) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const std::uint32_t a = address + static_cast<std::uint32_t>(i);
      // A base stays in force until the next one, so it is written for the first record and again
      // when the upper 16 bits change.
      if (!have_linear_ || (a >> 16) != linear_) {
        linear_ = a >> 16;
        have_linear_ = true;
        Base(4, linear_);
      }
      std::size_t n = std::min(size, bytes.size() - i);
      // At 0x1FFF8 with size 32 this leaves 0x10000 - 0xFFF8 = 8 bytes; the next pass writes base
      // 0002 and goes on at offset 0.
      n = std::min<std::size_t>(n, 0x10000 - (a & 0xFFFF));
      Record(0, a & 0xFFFF, std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                                      bytes.begin() + static_cast<std::ptrdiff_t>(i + n)));
      i += n;
    }
    touched_zero_ = touched_zero_ || (address == 0 && !bytes.empty());
  }

  std::string text;
  // Set when Linear has written data from address 0, and the objcopy test then leaves out its
  // extra record. Direct calls of Record do not set it.
  bool touched_zero_ = false;

 private:
  bool lower_;
  const char* eol_;
  unsigned linear_ = 0;
  // linear_ starts at 0, which is also a valid base, so this flag is what makes the first Linear
  // call write a base record even for 0.
  bool have_linear_ = false;
};

std::vector<std::uint8_t> Random(Lcg& g, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = g.Next();
  return v;
}

// One generated file. Both tests run write from the same seed, so both tools are compared on the
// same data.
struct RefCase {
  const char* name;
  std::function<void(HexWriter&, Lcg&)> write;
  bool lower = false;
  const char* eol = "\r\n";
  bool srec_same_rules = true;  // srec_cat adds no 02 base to a 04 one and wraps 02 records
};
void PrintTo(const RefCase& c, std::ostream* os) { *os << c.name; }

// Sparse runs start at 65535 x 64 + 6 at the latest, so at least 58 bytes of image remain and the
// length is never 0. The second lower-case run ends exactly at 0x400000. With the segment base,
// the crossing record runs from 0x2FFE8 to 0x30017. Where both bases are used, the segment stays
// in force when the linear base changes: 0x210000 + 0x8000 + 0x1000 = 0x219000.
const RefCase kCases[] = {
    {"Full4MiBIn16ByteRecordsCrLf",
     [](HexWriter& w, Lcg& g) {
       w.Linear(0, Random(g, kImage), 16);
       w.End();
     }},
    {"Sparse32ByteRecordsLf",
     [](HexWriter& w, Lcg& g) {
       for (int r = 0; r < 40; ++r) {
         const std::uint32_t at = g.Below(kImage / 64) * 64 + r % 7;
         w.Linear(at, Random(g, std::min<std::size_t>(1 + g.Below(3000), kImage - at)), 32);
       }
       w.End();
     },
     false, "\n"},
    {"RecordsOf255Bytes",
     [](HexWriter& w, Lcg& g) {
       w.Linear(0x123456, Random(g, 255 * 40), 255);
       w.End();
     }},
    {"LowerCaseDigits",
     [](HexWriter& w, Lcg& g) {
       w.Linear(0xABCDE, Random(g, 5000), 16);
       w.Linear(0x3FF000, Random(g, 0x1000), 32);
       w.End();
     },
     true},
    {"SegmentBases02",
     [](HexWriter& w, Lcg& g) {
       for (unsigned seg : {0x0000u, 0x1000u, 0x1234u, 0x8000u, 0xF000u}) {
         w.Base(2, seg);
         for (unsigned off = 0x100; off < 0x900; off += 32) w.Record(0, off, Random(g, 32));
       }
       w.End();
     }},
    {"RecordCrossing64KiBWithLinearBase",
     [](HexWriter& w, Lcg& g) {
       w.Base(4, 0x0003);
       w.Record(0, 0xFFF0, Random(g, 32));
       w.Record(0, 0x0010, Random(g, 16));
       w.End();
     }},
    {"RecordCrossing64KiBWithSegmentBase",
     [](HexWriter& w, Lcg& g) {
       w.Base(2, 0x2000);
       w.Record(0, 0xFFE8, Random(g, 48));
       w.End();
     },
     false, "\r\n", false},
    {"SegmentAndLinearBasesAdded",
     [](HexWriter& w, Lcg& g) {
       w.Base(4, 0x0010);
       w.Base(2, 0x0800);
       w.Record(0, 0x0040, Random(g, 32));
       w.Base(4, 0x0021);
       w.Record(0, 0x1000, Random(g, 32));
       w.End();
     },
     false, "\n", false},
    {"LinesAfterTheEndRecord",
     [](HexWriter& w, Lcg& g) {
       w.Linear(0x200, Random(g, 300), 16);
       w.End();
       w.Linear(0x8000, Random(g, 64), 16);
     }},
};

class HexReference : public ::testing::TestWithParam<RefCase> {};

// Converts as the main upload does and leaves IN.H86 in d, where the srec_cat command finds it.
std::string Ours(const TempDir& d, const std::string& hex) {
  RunFixture f;
  d.Write("IN.H86", hex);
  f.v.MainUpload = true;
  f.v.InputFileName = d.File("IN.H86");
  f.v.BinFileName = d.File("IN.BIN");
  CreateEmptyImage(f.v);
  ConvertHexToImage(f.v, f.FlashCodeSource());
  f.v.BinFile.Commit();
  return d.Read("IN.BIN");
}

::testing::AssertionResult Same(const std::string& ours, const std::string& theirs, const char* tool) {
  if (ours.size() != theirs.size()) {
    return ::testing::AssertionFailure() << tool << " made " << theirs.size() << " bytes, we " << ours.size();
  }
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] != theirs[i]) {
      return ::testing::AssertionFailure() << tool << " differs first at 0x" << std::hex << i << ": ours 0x"
                                           << (ours[i] & 0xFF) << ", " << tool << " 0x" << (theirs[i] & 0xFF);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_P(HexReference, ObjcopyMakesTheSameImage) {
  const std::string objcopy = FindOnPath("objcopy");
  if (objcopy.empty()) GTEST_SKIP() << "objcopy is not on PATH";
  TempDir d;
  // The seed comes from the length of the case name: a run can be repeated, but a name of another
  // length gives other data.
  Lcg g{0x5EED0000u + static_cast<std::uint32_t>(std::string(GetParam().name).size())};
  HexWriter w(GetParam().lower, GetParam().eol);
  GetParam().write(w, g);
  const std::string ours = Ours(d, w.text);

  // objcopy's output starts at the lowest address it was given: a 1-byte FF record at 0 makes
  // that 0, and the gap fill makes it the same as erased flash.
  const std::string theirs_in = w.touched_zero_ ? w.text : ":01000000FF00\r\n" + w.text;
  // The added record stands before the first base record, so its offset 0 is address 0.
  d.Write("OBJ.HEX", theirs_in);
  const std::string cmd = Quote(objcopy) + " -I ihex -O binary --gap-fill 0xFF --pad-to 0x400000 " +
                          Quote(d.File("OBJ.HEX")) + " " + Quote(d.File("OBJ.BIN"));
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_TRUE(Same(ours, d.Read("OBJ.BIN"), "objcopy"));
}

TEST_P(HexReference, SrecCatMakesTheSameImage) {
  if (!GetParam().srec_same_rules) GTEST_SKIP() << "srec_cat reads these addresses by other rules";
  const std::string srec_cat = FindOnPath("srec_cat");
  if (srec_cat.empty()) GTEST_SKIP() << "srec_cat is not on PATH";
  TempDir d;
  Lcg g{0x5EED0000u + static_cast<std::uint32_t>(std::string(GetParam().name).size())};
  HexWriter w(GetParam().lower, GetParam().eol);
  GetParam().write(w, g);
  const std::string ours = Ours(d, w.text);
  // Ours has to run first, since this command reads the IN.H86 it wrote. The fill range ends
  // before 0x400000, which makes the output 4 MiB, and the tool's error output goes to srec.log to
  // be shown on failure.
  const std::string cmd = Quote(srec_cat) + " " + Quote(d.File("IN.H86")) + " -intel -fill 0xFF 0 0x400000 -o " +
                          Quote(d.File("SREC.BIN")) + " -binary 2>" + Quote(d.File("srec.log"));
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << d.Read("srec.log");
  EXPECT_TRUE(Same(ours, d.Read("SREC.BIN"), "srec_cat"));
}

INSTANTIATE_TEST_SUITE_P(Generated, HexReference, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu
