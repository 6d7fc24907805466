// Serial numbers: what is taken as one, the units the record file says were flashed with an image
// (read fast from our own lines, and whole from lines written otherwise), and how the ports of a
// station share the lines of the feed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/run_record.h"
#include "station/flashed_index.h"
#include "station/serial_gate.h"
#include "station/serial_source.h"
#include "station/serial_text.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {
namespace {

TEST(SerialText, RefusesWhatIsNoSerialAndWhatBreaksThePattern) {
  struct Case {
    std::string pattern, text;
    std::string refusal_part;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"", "4711", ""},
      {"", "Prüfling-7", ""},
      {"", std::string(kMaxSerialLength, 'x'), ""},
      {"", std::string(kMaxSerialLength + 1, 'x'), "65 characters long; at most 64"},
      {"", "", "empty"},
      {"", "47\t11", "control character"},
      {"", "47\x1b[2J", "control character"},
      {"", "47\xc2\x85", "not UTF-8 text of printable characters"},  // U+0085, a C1 control
      {"", "47\xff", "not UTF-8"},
      {"", "47\xc3", "not UTF-8"},
      {"SN-[0-9]{4}", "SN-4711", ""},
      // Matched whole, not found inside.
      {"SN-[0-9]{4}", "SN-47110", "serial number \"SN-47110\" does not match the pattern \"SN-[0-9]{4}\""},
      {"SN-[0-9]{4}", "xSN-4711", "does not match"},
      // ECMAScript: \d and alternatives.
      {"(A|B)\\d+", "B12", ""},
  };
  for (const Case& c : cases) {
    const std::string refusal = SerialPattern(c.pattern).Refusal(c.text);
    if (c.refusal_part.empty()) {
      EXPECT_EQ(refusal, "") << c.text;
    } else {
      EXPECT_NE(refusal.find(c.refusal_part), std::string::npos) << c.text << ": " << refusal;
    }
  }
  EXPECT_EQ(TrimSerial("  4711\r"), "4711");
  EXPECT_NE(SerialPatternProblem("SN-[0-9"), "");
  EXPECT_EQ(SerialPatternProblem("SN-[0-9]+"), "");
}

// A record as the record file has it.
std::string Line(const std::string& serial, const std::string& sha, RunEnd end, const std::string& kind = "main",
                 const std::string& port = "COM3", int hour = 14) {
  RecordSetup s;
  s.program = "tvuflash";
  s.port = port;
  s.unit_serial = serial;
  s.kind = kind;
  s.input_sha256 = sha;
  RunOutcome o;
  o.end = end;
  std::tm tm{};
  tm.tm_year = 127, tm.tm_mon = 0, tm.tm_mday = 3, tm.tm_hour = hour, tm.tm_min = 2, tm.tm_isdst = -1;
  const auto t = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  return RunRecord(s, o, {t, t}).dump();
}

const std::string kImage(64, 'a');
const std::string kOther(64, 'b');

TEST(FlashedIndex, KnowsTheFirstSuccessOfEachSerialWithEachImageAndNothingElse) {
  TempDir dir;
  std::string file;
  file += Line("4711", kImage, RunEnd::UploadFailed, "main", "COM1", 9) + "\n";  // failed: not flashed
  file += Line("4711", kImage, RunEnd::ChecksumsMatch, "main", "COM3", 14) + "\n";
  file += Line("4711", kImage, RunEnd::ChecksumsMatch, "main", "COM4", 15) + "\n";  // the second time
  file += Line("4712", kImage, RunEnd::ChecksumsMatch, "check") + "\n";  // asked, not flashed
  file += Line("", kImage, RunEnd::ChecksumsMatch) + "\n";                // no serial
  file += Line("4713", kOther, RunEnd::Completed) + "\n";
  // A failure whose message holds a record's text: its quotes are escaped, nothing is found in it.
  RecordSetup s;
  s.kind = "main";
  s.unit_serial = "4714";
  s.input_sha256 = kImage;
  RunOutcome failed;
  failed.end = RunEnd::Error;
  failed.message = Line("4715", kImage, RunEnd::ChecksumsMatch);
  file += RunRecord(s, failed, {}).dump() + "\n";
  // Written otherwise (spaces, another order, an escape in the serial): read whole.
  file += "{ \"result\": \"success\", \"kind\": \"main\", \"unit_serial\": \"4716\", \"input_sha256\": \"" + kImage +
          "\", \"started\": \"2027-01-02T08:30:00Z\", \"port\": \"COM9\" }\r\n";
  file += "{\"kind\":\"main\",\"result\":\"success\",\"unit_serial\":\"47\\u00317\",\"input_sha256\":\"" + kImage +
          "\",\"started\":\"2027-01-02T08:31:00Z\",\"port\":\"COM9\"}\n";
  file += "not a record \"success\"\n{\"result\":\"success\",\"unit_serial\":\"4718\"\n\n";
  dir.Write("units.jsonl", file);

  FlashedIndex index;
  index.Load(dir.File("units.jsonl"));
  const FlashedUnit* u = index.Find("4711", kImage);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->started, "2027-01-03 14:02");
  EXPECT_EQ(u->port, "COM3");
  EXPECT_EQ(FlashedBeforeText("4711", *u), "unit S/N 4711 was flashed with this image on 2027-01-03 14:02 at COM3");
  EXPECT_EQ(index.Find("4711", kOther), nullptr);
  EXPECT_EQ(index.Find("4712", kImage), nullptr);
  EXPECT_NE(index.Find("4713", kOther), nullptr);
  EXPECT_EQ(index.Find("4714", kImage), nullptr);
  EXPECT_EQ(index.Find("4715", kImage), nullptr);
  ASSERT_NE(index.Find("4716", kImage), nullptr);
  EXPECT_EQ(index.Find("4716", kImage)->started, "2027-01-02 08:30");
  EXPECT_EQ(index.Find("4716", kImage)->port, "COM9");
  EXPECT_NE(index.Find("4717", kImage), nullptr);
  EXPECT_EQ(index.Find("4718", kImage), nullptr);
  EXPECT_EQ(index.size(), 4u);

  // A record written from now on counts at once.
  index.Add(nlohmann::ordered_json::parse(Line("4719", kImage, RunEnd::ChecksumsMatch, "main", "COM2")));
  ASSERT_NE(index.Find("4719", kImage), nullptr);
  EXPECT_EQ(index.Find("4719", kImage)->port, "COM2");

  FlashedIndex none;
  none.Load(dir.File("not-there.jsonl"));
  EXPECT_EQ(none.size(), 0u);
}

TEST(SerialGate, RefusesAUnitFlashedBeforeUnlessTheLineAllowsIt) {
  SerialRule rule;
  rule.ask = true;
  rule.pattern = "47[0-9]{2}";
  SerialGate gate(rule, kImage);
  gate.Recorded(nlohmann::ordered_json::parse(Line("4711", kImage, RunEnd::ChecksumsMatch)));
  EXPECT_EQ(gate.Check("4711").refusal,
            "unit S/N 4711 was flashed with this image on 2027-01-03 14:02 at COM3: refused (--allow-reflash flashes "
            "it again)");
  EXPECT_EQ(gate.Check("4712").refusal, "");
  EXPECT_NE(gate.Check("5711").refusal.find("does not match"), std::string::npos);
  rule.allow_reflash = true;
  SerialGate again(rule, kImage);
  again.Recorded(nlohmann::ordered_json::parse(Line("4711", kImage, RunEnd::ChecksumsMatch)));
  EXPECT_EQ(again.Check("4711").refusal, "");
  EXPECT_NE(again.Check("4711").note.find("flashed again"), std::string::npos);
  // One unit is on one port at a time, --allow-reflash or not.
  again.Claim("4712", "COM4");
  EXPECT_EQ(again.Check("4712").refusal, "unit S/N 4712 is being flashed at COM4");
  again.Release("4712");
  EXPECT_EQ(again.Check("4712").refusal, "");
}

TEST(SerialFeed, GivesItsLinesInOrderToThePortsInTheOrderTheyAsked) {
  std::vector<std::string> arriving = {"S1"};
  bool more = true;
  SerialFeed feed([&](std::vector<std::string>& lines) {
    lines.insert(lines.end(), arriving.begin(), arriving.end());
    arriving.clear();
    return more;
  });
  SerialSource a(&feed), b(&feed), c(&feed);
  EXPECT_EQ(b.Take(), "S1");
  // c asks before a: both wait, c first.
  EXPECT_EQ(c.Take(), std::nullopt);
  EXPECT_EQ(a.Take(), std::nullopt);
  arriving = {"S2", "S3"};
  EXPECT_EQ(a.Take(), std::nullopt);
  EXPECT_EQ(c.Take(), "S2");
  EXPECT_EQ(a.Take(), "S3");
  // A port given its serial from outside (the window's field) takes that first.
  b.Offer("W1");
  EXPECT_EQ(b.Take(), "W1");
  // A port that is done leaves the line: the next one gets the line it would have had.
  EXPECT_EQ(c.Take(), std::nullopt);
  EXPECT_EQ(a.Take(), std::nullopt);
  c.Withdraw();
  arriving = {"S4"};
  EXPECT_EQ(a.Take(), "S4");
  more = false;
  EXPECT_TRUE(a.Ended());
  b.Offer("W2");
  EXPECT_FALSE(b.Ended());
}

TEST(SerialFeed, AFileGivesItsLinesOnce) {
  TempDir dir;
  dir.Write("serials.txt", "A1\r\nA2\n\nA3");
  SerialFeed feed = SerialFeed::FromFile(dir.File("serials.txt"));
  SerialSource port(&feed);
  std::vector<std::string> got;
  while (const auto s = port.Take()) got.push_back(*s);
  EXPECT_EQ(got, (std::vector<std::string>{"A1", "A2", "", "A3"}));
  EXPECT_TRUE(port.Ended());
}

}  // namespace
}  // namespace tvu::testing
