// Reading record files for a report: times with their offsets, lines that are no records named
// by file and line, numbers out of their range, several stations' files in one order, the
// filters; what is no record file is refused, and the text shows what records hold escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/file_error.h"
#include "cli/report/report_output.h"
#include "report/record_input.h"
#include "report/report_figures.h"
#include "report/record_files.h"
#include "report/report_records.h"

namespace tvu::report {
namespace {

// Checks how record files become figures and reports. A test writes JSON lines into a directory of
// its own, ReadRecordFiles turns them into a summary of units and bad lines, ComputeFigures
// derives the figures, and PrintText or ReportJson renders them. Tables of cases drive the time,
// field, filter and line tests, and the fixture that owns the directory is the base of those that
// need files. Record, RecordWith and RunLine build the lines by joining text, so what they are
// given must already be fit for JSON.
struct TimeCase {
  const char* text;
  bool valid;
  // Seconds since 1970-01-01T00:00:00Z. The cases that are not valid hold 0 here, and the test
  // returns before it would compare it.
  long long utc;  // when valid
  bool date_only;
};

// These cases need no files, so the suite stands on TestWithParam alone and not on the fixture
// with the directory.
class TimeTexts : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTexts, AreReadAsInstantsOnTheirClock) {
  const TimeCase& c = GetParam();
  const auto t = ParseTime(c.text);
  // This has to be an ASSERT: the lines below dereference the optional, which must not happen when
  // a text expected to be valid was refused.
  ASSERT_EQ(t.has_value(), c.valid) << c.text;
  if (!c.valid) return;
  EXPECT_EQ(t->utc, c.utc) << c.text;
  EXPECT_EQ(t->date_only, c.date_only) << c.text;
}

// Three of the texts name one instant: 09:15:02+01:00, 08:15:02Z and 03:15:02-05:00 all give
// 1797927302. Without an offset the text counts as UTC here, and a bare date is its midnight,
// 1797897600, with date_only set. An offset can move the day: 09:15:02+14:00 is 19:15:02Z on the
// 21st, 1797880502. The year 2000 has a 29 February and 1900 has none, so the leap year rule for
// centuries is covered both ways.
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
                      TimeCase{"", false, 0, false}, TimeCase{"2026-12-22+01:00", false, 0, false},
                      // Days a month does not have, and offsets no clock has.
                      TimeCase{"2026-02-31", false, 0, false}, TimeCase{"2026-02-29T12:00", false, 0, false},
                      TimeCase{"2026-04-31", false, 0, false}, TimeCase{"1900-02-29", false, 0, false},
                      TimeCase{"2000-02-29", true, 951782400, true},
                      TimeCase{"2026-12-22T09:15:02+99:99", false, 0, false},
                      TimeCase{"2026-12-22T09:15:02+05:60", false, 0, false},
                      TimeCase{"2026-12-22T09:15:02-18:01", false, 0, false},
                      TimeCase{"2026-12-22T09:15:02+14:00", true, 1797880502, false}));

// Host, port, result and start are pasted between quotes without escaping, so a quote or a lone
// backslash in them would break the line. There is no newline at the end. The closing brace is the
// last character, and callers that add fields cut off exactly that one.
std::string Record(const std::string& host, const std::string& port, const std::string& result,
                   const std::string& started, int resends = 0) {
  return R"({"program":"tvuflash 3.0","host":")" + host + R"(","port":")" + port +
         R"(","kind":"main","input":"/fw/modem.h86","input_sha256":"ab12","blocks":30,"verified":false,"result":")" +
         result + R"(","resends":)" + std::to_string(resends) + R"(,"started":")" + started + R"(","seconds":1.5})";
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps tests from sharing a directory. For a test with parameters that name
    // holds a slash, as in KeepTheUnitsAsked/3, so the path gets one more level and
    // create_directories is needed to make both.
    dir_ = std::filesystem::temp_directory_path() /
           ("tvu-report-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes the text and returns the full path, which is also the name bad lines are reported
  // under. A second call with the same name replaces the file.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps "\n" and "\r\n" as given on every platform, which the tests of line ends
    // and byte counts depend on. The stream is a temporary, so it is flushed and closed at the end
    // of this statement, before anyone reads the path.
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
  const RecordSummary set = ReadRecordFiles({a}, {});
  ASSERT_EQ(set.units(), 2u);
  EXPECT_EQ(ComputeFigures(set).results, (std::map<std::string, std::int64_t>{{"success", 1}, {"timeout", 1}}));
  // An ASSERT, because the loop below indexes five entries of bad_lines().
  ASSERT_EQ(set.bad_line_count(), 5);
  const std::pair<long, const char*> expected[] = {
      {2, "not JSON"}, {4, "not a JSON object"}, {5, "no result"}, {6, "no start time"}, {8, "not JSON"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(set.bad_lines()[i].file, a);
    EXPECT_EQ(set.bad_lines()[i].line, expected[i].first);
    EXPECT_EQ(set.bad_lines()[i].why, expected[i].second);
  }
}

TEST_F(RecordFiles, SeveralStationsAreOneTimeLineAndTheirPortsAreToldApart) {
  // Both stations have a COM3; the second's clock is an hour behind.
  const std::string a = Write("a.jsonl", Record("bench", "COM3", "success", "2026-12-22T10:00:00+01:00") + "\n" +
                                              Record("bench", "COM3", "success", "2026-12-22T10:30:00+01:00") + "\n");
  // In UTC this start is 09:10, between the first station's 09:00 and 09:30. Compared as text,
  // "09:10" would come before "10:00" and be the first start, so the checks of first_started and
  // last_started fail if instants are not what is compared.
  const std::string b = Write("b.jsonl", Record("rack", "COM3", "timeout", "2026-12-22T09:10:00+00:00") + "\n");
  const Figures f = ComputeFigures(ReadRecordFiles({a, b}, {}));
  ASSERT_EQ(f.all.units, 3);
  // With two hosts in the input the keys become host:port. Under the plain name both stations'
  // units would fall together into one COM3 of three units.
  ASSERT_EQ(f.by_port.size(), 2u);
  EXPECT_EQ(f.by_port.at("bench:COM3").successes, 2);
  EXPECT_EQ(f.by_port.at("rack:COM3").units, 1);
  ASSERT_EQ(f.failed_units.size(), 1u);
  EXPECT_EQ(f.failed_units[0].port, "rack:COM3");
  EXPECT_EQ(f.first_started, "2026-12-22T10:00:00+01:00");
  EXPECT_EQ(f.last_started, "2026-12-22T10:30:00+01:00");
  // Read the other way round, the same time line.
  EXPECT_EQ(ComputeFigures(ReadRecordFiles({b, a}, {})).first_started, "2026-12-22T10:00:00+01:00");
  // One station's file keeps the plain port names.
  EXPECT_EQ(ComputeFigures(ReadRecordFiles({a}, {})).by_port.begin()->first, "COM3");
}

TEST_F(RecordFiles, AFileThatCannotBeReadIsAnError) {
  // Any exception type passes here; the one below for an oversized file is checked for its type
  // and its text.
  EXPECT_ANY_THROW(ReadRecordFiles({(dir_ / "missing.jsonl").string()}, {}));
}

TEST_F(RecordFiles, AFileOverTheLimitIsRefusedAndSoIsInputThatRunsOnPastIt) {
  const std::string big = Write("big.jsonl", std::string(200, '\n'));
  try {
    // The last argument is the limit in bytes, set low so that a file of 200 bytes is already too
    // long.
    OpenRecordInput(big, nullptr, 100);
    ADD_FAILURE() << "a file over the limit was opened";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("is 200 bytes long, more than a record file can be (at most 100 bytes)"),
              std::string::npos)
        << e.what();
  }
  // A file within the limit that grows past it while it is read: its reads fail there.
  const std::string small = Write("small.jsonl", std::string(50, '\n'));
  // The order matters: the file is opened while it has 50 bytes, so the check at opening passes,
  // and only then are 150 more appended. Appending first would end in the refusal tested above.
  const std::unique_ptr<RecordInput> in = OpenRecordInput(small, nullptr, 100);
  std::ofstream(small, std::ios::app | std::ios::binary) << std::string(150, '\n');
  // Larger than the 200 bytes the file ends up with, so a single read could take all of it and go
  // past the limit in one step.
  char buffer[400];
  bool failed = false;
  // The read hands over all 200 bytes and still sets `failed`, so a caller must look at the flag
  // even when the count is not zero. over_limit() then tells the reason.
  EXPECT_EQ(in->Read(buffer, sizeof buffer, failed), 200u);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(in->over_limit());
}

// A record line with the usual fields, `field` given as the raw JSON text `value`.
std::string RecordWith(const std::string& field, const std::string& value) {
  // Values are raw JSON, so strings carry their own quotes. The map sorts its keys, so the line's
  // fields come in alphabetical order, from blocks to started.
  std::map<std::string, std::string> fields = {{"port", R"("COM3")"}, {"result", R"("success")"},
                                               {"started", R"("2026-12-22T09:00:00+01:00")"},
                                               {"blocks", "30"}, {"resends", "0"}, {"seconds", "1.5"}};
  // Replaces a usual field or adds a new one; either way the line holds the field once. Lines with
  // a field given twice are written out by hand in the RecordLines cases.
  fields[field] = value;
  std::string line;
  for (const auto& [k, v] : fields) line += (line.empty() ? "{" : ",") + ("\"" + k + "\":") + v;
  return line + "}";
}

// `value` goes into the line as raw JSON, which is why the start times below bring their own
// quotes while the numbers have none.
struct FieldCase {
  const char* field;
  const char* value;
  const char* why;  // empty: a record
};

// RecordFiles is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RecordFields : public RecordFiles, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RecordFields, OutsideTheirRangeMakeTheLineNoRecord) {
  const FieldCase& c = GetParam();
  const RecordSummary set = ReadRecordFiles({Write("a.jsonl", RecordWith(c.field, c.value) + "\n")}, {});
  // A value within its range must leave no bad line as well as give a unit, so that a record is
  // not both counted and complained about.
  if (*c.why == '\0') {
    EXPECT_EQ(set.units(), 1u) << c.field << " " << c.value;
    EXPECT_EQ(set.bad_line_count(), 0);
    return;
  }
  EXPECT_EQ(set.units(), 0u) << c.field << " " << c.value;
  ASSERT_EQ(set.bad_lines().size(), 1u) << c.field << " " << c.value;
  EXPECT_EQ(set.bad_lines()[0].why, c.why);
}

// The bounds themselves are allowed: 2147483647 is a count and 2147483648 is not. A whole number
// written as 30.0 is a count, 2.5 is not. 18446744073709551615 is 2^64 - 1, which would turn into
// -1 or another wrong value if it were narrowed before the check, and 1e300 fits no integer type.
// A start time with an impossible day or offset gives the same reason as one that is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFields,
    ::testing::Values(FieldCase{"resends", "2147483647", ""}, FieldCase{"blocks", "32768", ""},
                      FieldCase{"blocks", "30.0", ""}, FieldCase{"seconds", "31622400", ""},
                      FieldCase{"resends", "2147483648", "resends is no count from 0 to 2147483647"},
                      FieldCase{"resends", "1e300", "resends is no count from 0 to 2147483647"},
                      FieldCase{"resends", "-1", "resends is no count from 0 to 2147483647"},
                      FieldCase{"resends", "18446744073709551615", "resends is no count from 0 to 2147483647"},
                      FieldCase{"blocks", "1e300", "blocks is no count from 0 to 2147483647"},
                      FieldCase{"blocks", "2.5", "blocks is no count from 0 to 2147483647"},
                      FieldCase{"seconds", "1e308", "seconds is no time from 0 to 31622400 s"},
                      FieldCase{"seconds", "-0.5", "seconds is no time from 0 to 31622400 s"},
                      FieldCase{"started", R"("2026-02-31T09:00:00+01:00")", "no start time"},
                      FieldCase{"started", R"("2026-12-22T09:00:00+99:99")", "no start time"}));

TEST_F(RecordFiles, CountsOfManyUnitsAddUpBeyondWhatAnIntHolds) {
  // Two units with the most resends a record may have: their sum is past 2^31 - 1.
  const std::string most = RecordWith("resends", "2147483647");
  // 2 x 2147483647 = 4294967294, which a 32-bit signed sum cannot hold. The average per unit comes
  // back to 2147483647.0, and that is what the text report must show.
  const Figures f = ComputeFigures(ReadRecordFiles({Write("a.jsonl", most + "\n" + most + "\n")}, {}));
  EXPECT_EQ(f.all.resends, 4294967294);
  EXPECT_EQ(ReportJson(f)["resends"].get<std::int64_t>(), 4294967294);
  std::ostringstream text;
  PrintText(text, f);
  EXPECT_NE(text.str().find(" 2147483647.0\n"), std::string::npos) << text.str();  // resends per unit
  EXPECT_EQ(text.str().find(" -"), std::string::npos) << text.str();  // no count gone negative
}

TEST_F(RecordFiles, TheTextReportShowsControlCharactersOfTheRecordsEscaped) {
  // A newline in a port name forging a table row, a terminal's title set by ESC ] ... BEL, a CR
  // that goes back over the line, and CSI as the one-byte C1 control.
  const std::string forged = R"("COM3\nCOM9      9      9  100.0 %         0.0")";
  const std::string a = Write("a.jsonl", RecordWith("port", forged) + "\n" +
                                             RecordWith("port", R"("\u001b]0;owned\u0007COM4\r")") + "\n" +
                                             RecordWith("result", R"("timeout\u009b2J")") + "\n");
  std::ostringstream out;
  PrintText(out, ComputeFigures(ReadRecordFiles({a}, {})));
  const std::string text = out.str();
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the comparison with
    // 0x20, so they are converted first. Such bytes are let through because they are parts of
    // UTF-8 characters. That also lets an unescaped U+009B pass, being the bytes C2 9B, so it
    // needs its own check at the end.
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << "control character " << static_cast<int>(u) << " in:\n" << text;
  }
  EXPECT_EQ(text.find("\nCOM9"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(COM3\x0aCOM9)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(\x1b]0;owned\x07COM4\x0d)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(timeout\u009b2J)"), std::string::npos) << text;
}

// An empty string sets no filter of that kind. `kept` is the number of units left out of the six
// the test writes.
struct FilterCase {
  const char* since;
  const char* until;
  const char* port;
  const char* host;
  const char* serial;
  int kept;
};

class Filters : public RecordFiles, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, KeepTheUnitsAsked) {
  auto unit = [](const std::string& host, const std::string& port, const std::string& started, const std::string& serial) {
    std::string r = Record(host, port, "success", started);
    // Cuts the closing brace that Record ends with, adds the serial number if there is one, and
    // closes the object again. Without a serial number the field is absent, not an empty string.
    return r.substr(0, r.size() - 1) + (serial.empty() ? "" : R"(,"unit_serial":")" + serial + "\"") + "}\n";
  };
  const std::string a = Write("a.jsonl", unit("bench", "COM3", "2026-12-21T23:59:59+01:00", "SN1") +
                                              unit("bench", "COM4", "2026-12-22T00:00:00+01:00", "SN2") +
                                              unit("bench", "COM3", "2026-12-22T12:00:00+01:00", "SN1") +
                                              unit("bench", "COM3", "2026-12-23T08:00:00+01:00", ""));
  const std::string b = Write("b.jsonl", unit("rack", "COM3", "2026-12-22T12:00:00+01:00", "SN1") +
                                              unit("rack", "COM5", "2026-12-22T13:00:00+01:00", "SN3"));
  const FilterCase& c = GetParam();
  RecordFilter f;
  // The bound is set only for a text that is not empty, since ParseTime gives no time for an empty
  // one.
  if (*c.since) f.since = ParseTime(c.since);
  if (*c.until) f.until = ParseTime(c.until);
  // An empty text gives an empty list, because the first getline already fails. An empty list
  // filters nothing, as the first case shows by keeping all six units.
  auto list = [](const char* text) {  // "a,b" -> {"a", "b"}
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
  };
  f.ports = list(c.port);
  f.hosts = list(c.host);
  f.unit_serials = list(c.serial);
  EXPECT_EQ(static_cast<int>(ReadRecordFiles({a, b}, f).units()), c.kept)
      << c.since << " " << c.until << " " << c.port << " " << c.host << " " << c.serial;
}

// A date or a time without an offset is compared on the record's own clock. The COM4 unit started
// at 00:00:00+01:00, which is still the 21st in UTC, yet since 2026-12-22 keeps it. Until a date
// takes in that whole day: bench keeps the units of the 21st and both of the 22nd, three in all.
// Since 12:00 includes the unit of exactly 12:00. Different filters must all match, while values
// within one list are alternatives, so SN1,SN3 keeps 3 + 1 units. Serial numbers are compared with
// their case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    ::testing::Values(FilterCase{"", "", "", "", "", 6}, FilterCase{"2026-12-22", "", "", "bench", "", 3},
                      FilterCase{"", "2026-12-22", "", "bench", "", 3},
                      FilterCase{"2026-12-22", "2026-12-22", "", "", "", 4},
                      FilterCase{"2026-12-22T12:00", "", "", "bench", "", 2},
                      // 11:30 UTC is 12:30 on the station's clock.
                      FilterCase{"2026-12-22T11:30:00Z", "", "", "", "", 2}, FilterCase{"", "", "COM4", "", "", 1},
                      FilterCase{"", "", "bench:COM3", "", "", 3}, FilterCase{"2026-12-22", "", "COM3", "bench", "", 2},
                      FilterCase{"2026-12-24", "", "", "", "", 0},
                      // Hosts and serial numbers, each given once or more, and with the others.
                      FilterCase{"", "", "", "rack", "", 2}, FilterCase{"", "", "", "rack,bench", "", 6},
                      FilterCase{"", "", "", "lab", "", 0}, FilterCase{"", "", "", "", "SN1", 3},
                      FilterCase{"", "", "", "", "SN1,SN3", 4}, FilterCase{"", "", "", "", "sn1", 0},
                      FilterCase{"", "", "", "rack", "SN1", 1}, FilterCase{"", "", "COM3", "", "SN1", 3},
                      FilterCase{"", "", "COM5", "", "SN1", 0}, FilterCase{"2026-12-22", "", "", "", "SN1", 2},
                      FilterCase{"", "2026-12-22T11:59", "", "", "SN1,SN2", 2}));

// The text report's port table in counting order: COM5 before COM12.
TEST(ReportText, PortsInCountingOrder) {
  RecordSet set;
  // COM12 goes in first, and it also sorts first as text because '1' is less than '5'. Neither the
  // input order nor a plain string sort can therefore give the expected result.
  for (const char* port : {"COM12", "COM5"}) {
    UnitRecord r;
    r.host = "bench";
    r.port = port;
    r.result = "success";
    r.started = "2026-12-22T09:00:00+01:00";
    set.units.push_back(r);
  }
  std::ostringstream out;
  PrintText(out, ComputeFigures(set));
  // Skips what precedes the table's heading, where a port can be named too and would be found
  // first.
  const std::string text = out.str().substr(out.str().find("port "));  // the table, not the slowest unit
  EXPECT_LT(text.find("COM5 "), text.find("COM12 ")) << text;
  // One input of two units; with one unit the line says "1 unit".
  EXPECT_NE(out.str().find(": 2 units, 2 ok"), std::string::npos) << out.str();
  // Takes away the COM5 unit, so the same set now has one unit and must give the singular.
  set.units.pop_back();
  std::ostringstream one;
  PrintText(one, ComputeFigures(set));
  EXPECT_NE(one.str().find(": 1 unit, 1 ok"), std::string::npos) << one.str();
}

}  // namespace
}  // namespace tvu::report

namespace tvu::report {
namespace {

// A record line as a station writes it, with the unit's serial number (none when empty).
std::string RunLine(const std::string& port, const std::string& result, const std::string& started,
                const std::string& serial, const std::string& message = "") {
  // The host is the same for all these lines, so reading two files together still gives plain port
  // names such as COM3 and not host:port.
  std::string r = Record("bench", port, result, started);
  r.pop_back();
  if (!serial.empty()) r += R"(,"unit_serial":")" + serial + "\"";
  // An empty message leaves the field out altogether, as with the serial number.
  if (!message.empty()) r += R"(,"message":")" + message + "\"";
  return r + "}\n";
}

TEST_F(RecordFiles, FailedAndReflashedUnitsAreListedInTheJsonOldestFirstWhateverTheFileOrder) {
  // Two files, the later runs first; SN10 and SN9 flashed three and two times, SN3 failed once and
  // then succeeded (flashed once), SN4 succeeded once.
  const std::string later = Write("later.jsonl", RunLine("COM4", "success", "2026-12-22T11:00:00+01:00", "SN10") +
                                                     RunLine("COM3", "timeout", "2026-12-22T11:05:00+01:00", "", "no answer") +
                                                     RunLine("COM3", "success", "2026-12-22T10:30:00+01:00", "SN10") +
                                                     RunLine("COM12", "success", "2026-12-22T11:10:00+01:00", "SN9"));
  const std::string earlier = Write("earlier.jsonl", RunLine("COM3", "success", "2026-12-22T09:00:00+01:00", "SN10") +
                                                         RunLine("COM3", "verify-failed", "2026-12-22T09:10:00+01:00", "SN3",
                                                             "Upload ended at block 300") +
                                                         RunLine("COM3", "success", "2026-12-22T09:20:00+01:00", "SN3") +
                                                         RunLine("COM4", "success", "2026-12-22T09:30:00+01:00", "SN9") +
                                                         RunLine("COM5", "success", "2026-12-22T09:40:00+01:00", "SN4"));
  // The file with the later runs is given first, so joining the files in the order given would
  // list the failure of 11:05 before that of 09:10.
  const nlohmann::ordered_json j = ReportJson(ComputeFigures(ReadRecordFiles({later, earlier}, {})));
  EXPECT_EQ(j["failed_unit_count"], 2);
  // ordered_json compares objects with the order of their keys, so the expected text fixes the
  // order of the fields as well as their values. A unit without a serial number has null there and
  // does not lose the key.
  EXPECT_EQ(j["failed_units"], nlohmann::ordered_json::parse(R"([
      {"port":"COM3","started":"2026-12-22T09:10:00+01:00","unit_serial":"SN3","result":"verify-failed",
       "message":"Upload ended at block 300"},
      {"port":"COM3","started":"2026-12-22T11:05:00+01:00","unit_serial":null,"result":"timeout","message":"no answer"}])"));
  // By serial number as people count (SN9 before SN10), each with its first and last run and ports.
  EXPECT_EQ(j["reflashed_units"], nlohmann::ordered_json::parse(R"([
      {"unit_serial":"SN9","successes":2,"first_started":"2026-12-22T09:30:00+01:00",
       "last_started":"2026-12-22T11:10:00+01:00","ports":["COM4","COM12"]},
      {"unit_serial":"SN10","successes":3,"first_started":"2026-12-22T09:00:00+01:00",
       "last_started":"2026-12-22T11:00:00+01:00","ports":["COM3","COM4"]}])"));
  // --unit-serial finds one unit's runs.
  RecordFilter only;
  only.unit_serials = {"SN3"};
  const Figures sn3 = ComputeFigures(ReadRecordFiles({later, earlier}, only));
  EXPECT_EQ(sn3.all.units, 2);
  EXPECT_EQ(sn3.all.successes, 1);
  EXPECT_TRUE(sn3.reflashed.empty());
}

TEST_F(RecordFiles, TheFailedUnitsListedAreTheOldestOfAllThatAreCounted) {
  // More failures than are listed; the oldest comes last in the file.
  std::string lines;
  // Taken from the constant so that the list overflows whatever its size. The last check needs a
  // line with SN60, so n has to be more than 60.
  const std::size_t n = RecordSummary::kFailedUnitsListed + 5;
  for (std::size_t i = 0; i < n; ++i) {
    // The minutes repeat after 60 lines, so SN0 and SN60 both start at 10:00:00Z and tie. The zero
    // in front keeps the minutes at two digits, without which ParseTime's form would not be met
    // and the starts would not sort as text.
    lines += RunLine("COM3", "timeout", "2026-12-22T10:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ":00Z",
                 "SN" + std::to_string(i));
  }
  // When this line is read the list is already full, so it must push out a later failure. Keeping
  // the first ones that arrive would lose it.
  lines += RunLine("COM4", "timeout", "2026-12-22T09:00:00Z", "oldest");
  const Figures f = ComputeFigures(ReadRecordFiles({Write("a.jsonl", lines)}, {}));
  // The count covers all n + 1 failures, while the list stops at its limit.
  EXPECT_EQ(f.failed_unit_count, static_cast<std::int64_t>(n + 1));
  ASSERT_EQ(f.failed_units.size(), RecordSummary::kFailedUnitsListed);
  EXPECT_EQ(f.failed_units.front().unit_serial, "oldest");
  for (std::size_t i = 1; i < f.failed_units.size(); ++i) {
    // Comparing the texts is enough here, because all starts have the same form and the same
    // offset.
    EXPECT_LE(f.failed_units[i - 1].started, f.failed_units[i].started) << i;
  }
  // Within one second, the order of the lines.
  EXPECT_EQ(f.failed_units[1].unit_serial, "SN0");
  // SN0 and SN60 share the earliest start after "oldest", so they come next, in the order they
  // were read, and before SN1 of 10:01.
  EXPECT_EQ(f.failed_units[2].unit_serial, "SN60");
}

// The line is written out whole, so that it can hold what the builders above cannot make: repeated
// keys, nested values, text after the object and bytes that are not UTF-8.
struct LineCase {
  const char* line;
  const char* why;     // empty: a record
  const char* result;  // of the record
};

class RecordLines : public RecordFiles, public ::testing::WithParamInterface<LineCase> {};

// Only the record's own fields count, each with its last value.
TEST_P(RecordLines, AreReadByTheirTopLevelFields) {
  const LineCase& c = GetParam();
  const RecordSummary set = ReadRecordFiles({Write("a.jsonl", std::string(c.line) + "\n")}, {});
  if (*c.why != '\0') {
    ASSERT_EQ(set.bad_lines().size(), 1u) << c.line;
    EXPECT_EQ(set.bad_lines()[0].why, c.why) << c.line;
    return;
  }
  ASSERT_EQ(set.units(), 1u) << c.line;
  const Figures f = ComputeFigures(set);
  EXPECT_EQ(f.results.begin()->first, c.result) << c.line;
  // The list of failed units must be empty exactly when the result is "success".
  EXPECT_EQ(f.failed_units.empty() ? 0 : 1, std::string(c.result) == "success" ? 0 : 1) << c.line;
  // The lines give no seconds, and the single unit is still named as the slowest. The text also
  // shows that port and start came from the record's own fields and not from a nested "started".
  EXPECT_EQ(f.slowest_unit, "COM3, started 2026-12-22T09:00:00Z") << c.line;
}

// The last value decides even when it is the bad one: blocks -1 then 30 is a record, 30 then -1 is
// refused, and a start time followed by an object leaves no start time. A count of the wrong type,
// "30" or null, does not spoil the line, unlike a number out of range. A result inside an array or
// a nested object is no result, and a second object after the first makes the whole line "not
// JSON".
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLines,
    ::testing::Values(
        LineCase{R"({"result":"timeout","result":"success",)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "", "success"},
        LineCase{R"({"hook":{"result":"success"},)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "no result", ""},
        LineCase{R"({"result":"success","notes":[{"started":"x"}],)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "", "success"},
        LineCase{R"({"result":["success"],)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "no result", ""},
        LineCase{R"({"result":"success","blocks":"30","resends":null,)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "", "success"},
        LineCase{R"({"result":"success","blocks":-1,"blocks":30,)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "", "success"},
        LineCase{R"({"result":"success","blocks":30,"blocks":-1,)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}",
                 "blocks is no count from 0 to 2147483647", ""},
        LineCase{R"({"result":"success","started":"2026-12-22T09:00:00Z","started":{"at":"2026-12-22T09:00:00Z"},"port":"COM3"})",
                 "no start time", ""},
        LineCase{R"({"result":"success",)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"} {}", "not JSON", ""},
        LineCase{R"("success")", "not a JSON object", ""},
        LineCase{R"([{"result":"success",)" "\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}]", "not a JSON object", ""},
        LineCase{"{\"result\":\"succ\xff\",\"port\":\"COM3\",\"started\":\"2026-12-22T09:00:00Z\"}", "not JSON", ""}));

}  // namespace
}  // namespace tvu::report
