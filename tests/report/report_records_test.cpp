// Reading record files for a report: times with their offsets, lines that are no records named
// by file and line, several stations' files in one order, and the filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "report/report_records.h"

namespace tvu::report {
namespace {

// Checks the way from text to unit records: ParseTime turns a time text into an instant, and
// ReadRecordFiles reads JSON lines, orders the units by start, sets aside lines it cannot use and
// applies a RecordFilter. The file tests write their input to a folder made before and removed
// after each test, with lines mostly built by Record. The filter tests join both halves, as
// ParseTime also reads their bounds.
struct TimeCase {
  const char* text;
  bool valid;
  long long utc;  // when valid
  bool date_only;
};

class TimeTexts : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTexts, AreReadAsInstantsOnTheirClock) {
  const TimeCase& c = GetParam();
  const auto t = ParseTime(c.text);
  ASSERT_EQ(t.has_value(), c.valid) << c.text;
  if (!c.valid) return;
  EXPECT_EQ(t->utc, c.utc) << c.text;
  EXPECT_EQ(t->date_only, c.date_only) << c.text;
}

// 09:15:02+01:00, 08:15:02Z and 03:15:02-05:00 are one instant. Without an offset, utc is what the
// digits give at offset zero: 2024-02-29T12:00 is 1709208000. A plain date means its midnight,
// with date_only set, and may carry no offset. Month 13 and hour 25 are refused, not carried over.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTexts,
    ::testing::Values(TimeCase{"1970-01-01T00:00:00+00:00", true, 0, false},
                      TimeCase{"2026-12-22T09:15:02+01:00", true, 1797927302, false},
                      TimeCase{"2026-12-22T08:15:02Z", true, 1797927302, false},
                      TimeCase{"2026-12-22T03:15:02-05:00", true, 1797927302, false},
                      TimeCase{"2024-02-29T12:00", true, 1709208000, false},
                      TimeCase{"2026-12-22", true, 1797897600, true},
                      TimeCase{"2026-13-01", false, 0, false}, TimeCase{"2026-12-22T25:00", false, 0, false},
                      TimeCase{"2026-12-22 09:15:02+0100", false, 0, false}, TimeCase{"yesterday", false, 0, false},
                      TimeCase{"", false, 0, false}, TimeCase{"2026-12-22+01:00", false, 0, false}));

// Values go into the JSON unescaped, so they must hold no quote or backslash. No line end is
// added; the caller picks one.
std::string Record(const std::string& host, const std::string& port, const std::string& result,
                   const std::string& started, int resends = 0) {
  return R"({"program":"tvuflash 3.0","host":")" + host + R"(","port":")" + port +
         R"(","kind":"main","input":"/fw/modem.h86","input_sha256":"ab12","blocks":30,"verified":false,"result":")" +
         result + R"(","resends":)" + std::to_string(resends) + R"(,"started":")" + started + R"(","seconds":1.5})";
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tvu-report-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A parameterized test's name holds a slash, as in KeepTheUnitsAsked/0, so the path can be two
    // new levels deep, which create_directory could not make.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream closes with this statement, so the file is complete before its path is
    // returned. Binary mode keeps line ends as given on Windows.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(RecordFiles, LinesThatAreNoRecordsAreCountedAndNamedAndTheRestIsRead) {
  const std::string a = Write("a.jsonl", Record("bench", "COM3", "success", "2026-12-22T09:00:00+01:00") + "\n" +
                                              "a note by hand\n" + "\n" + "[1,2]\n" +
                                              R"({"port":"COM3","started":"2026-12-22T09:00:00+01:00"})" + "\n" +
                                              R"({"result":"success","started":"soon"})" + "\n" +
                                              Record("bench", "COM3", "timeout", "2026-12-22T09:01:00+01:00") +
                                              "\r\n" + R"({"result":"success","start)");
  const RecordSet set = ReadRecordFiles({a}, {});
  ASSERT_EQ(set.units.size(), 2u);
  EXPECT_EQ(set.units[1].result, "timeout");
  ASSERT_EQ(set.bad_line_count, 5);
  const std::pair<long, const char*> expected[] = {
      {2, "not JSON"}, {4, "not a JSON object"}, {5, "no result"}, {6, "no start time"}, {8, "not JSON"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(set.bad_lines[i].file, a);
    EXPECT_EQ(set.bad_lines[i].line, expected[i].first);
    EXPECT_EQ(set.bad_lines[i].why, expected[i].second);
  }
}

TEST_F(RecordFiles, SeveralStationsAreOneTimeLineAndTheirPortsAreToldApart) {
  // Both stations have a COM3; the second's clock is an hour behind.
  const std::string a = Write("a.jsonl", Record("bench", "COM3", "success", "2026-12-22T10:00:00+01:00") + "\n" +
                                              Record("bench", "COM3", "success", "2026-12-22T10:30:00+01:00") + "\n");
  const std::string b = Write("b.jsonl", Record("rack", "COM3", "timeout", "2026-12-22T09:10:00+00:00") + "\n");
  const RecordSet set = ReadRecordFiles({a, b}, {});
  // In UTC the starts are 09:00, 09:10 and 09:30, so rack's unit lands between bench's two.
  // Sorting by the text would put it first, and going file by file would put it last.
  ASSERT_EQ(set.units.size(), 3u);
  EXPECT_EQ(set.units[0].port, "bench:COM3");
  EXPECT_EQ(set.units[1].port, "rack:COM3");
  EXPECT_EQ(set.units[1].result, "timeout");
  EXPECT_EQ(set.units[2].started, "2026-12-22T10:30:00+01:00");
  // One station's file keeps the plain port names.
  EXPECT_EQ(ReadRecordFiles({a}, {}).units[0].port, "COM3");
}

TEST_F(RecordFiles, AFileThatCannotBeReadIsAnError) {
  EXPECT_ANY_THROW(ReadRecordFiles({(dir_ / "missing.jsonl").string()}, {}));
}

struct FilterCase {
  const char* since;
  const char* until;
  const char* port;
  int kept;
};

// RecordFiles is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Filters : public RecordFiles, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, KeepTheUnitsAsked) {
  const std::string a = Write("a.jsonl", Record("bench", "COM3", "success", "2026-12-21T23:59:59+01:00") + "\n" +
                                              Record("bench", "COM4", "success", "2026-12-22T00:00:00+01:00") + "\n" +
                                              Record("bench", "COM3", "success", "2026-12-22T12:00:00+01:00") + "\n" +
                                              Record("bench", "COM3", "success", "2026-12-23T08:00:00+01:00") + "\n");
  const FilterCase& c = GetParam();
  RecordFilter f;
  if (*c.since) f.since = ParseTime(c.since);
  if (*c.until) f.until = ParseTime(c.until);
  if (*c.port) f.ports = {c.port};
  EXPECT_EQ(static_cast<int>(ReadRecordFiles({a}, f).units.size()), c.kept);
}

// An empty text leaves that filter unset. A bound without an offset is held against the record's
// own clock: since 2026-12-22 keeps the unit of 00:00+01:00 and gives 3, where midnight UTC would
// give 2. An until date takes in its whole day, and a since time includes its own moment, so 12:00
// keeps the 12:00 unit. A port matches plain or with its host, and filters combine.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    ::testing::Values(FilterCase{"", "", "", 4}, FilterCase{"2026-12-22", "", "", 3},
                      FilterCase{"", "2026-12-22", "", 3}, FilterCase{"2026-12-22", "2026-12-22", "", 2},
                      FilterCase{"2026-12-22T12:00", "", "", 2},
                      // 11:30 UTC is 12:30 on the station's clock.
                      FilterCase{"2026-12-22T11:30:00Z", "", "", 1}, FilterCase{"", "", "COM4", 1},
                      FilterCase{"", "", "bench:COM3", 3}, FilterCase{"2026-12-22", "", "COM3", 2},
                      FilterCase{"2026-12-24", "", "", 0}));

}  // namespace
}  // namespace tvu::report
