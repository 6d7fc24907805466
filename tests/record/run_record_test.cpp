// The record of a run: every field the record format names, from the typed outcome; one word
// per end; null for what was not asked; the time stamps as ISO 8601 with the offset.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "record/run_record.h"

namespace tvu {
namespace {

// Builds run outcomes by hand and checks what RunRecord and ResultLine make of them: the JSON
// fields and their order, the result word and the one-line text. The tests share no state; they
// start from the same fixed setup, with a start and end a chosen time apart, and set in the
// outcome the fields their case is about. ResultLine takes only the outcome and the kind, so some
// tests compare what the two say of one run.
RecordSetup BenchSetup() {
  RecordSetup s;
  s.program = "tvuflash";
  s.version = "3.0";
  s.host = "bench-1";
  s.port = "ttyUSB0";
  s.device = "/dev/ttyUSB0";
  s.baud = 57600;
  s.kind = "main";
  s.input = "/fw/unit.h86";
  s.input_sha256 = std::string(64, 'a');
  return s;
}

// The start is fixed at 2027-01-15T08:00:00 UTC, so the run's length depends on the argument
// alone. The cast drops any fraction of a millisecond.
RecordTimes Times(double seconds) {
  RecordTimes t;
  t.started = std::chrono::system_clock::from_time_t(1'800'000'000);
  t.ended = t.started + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  return t;
}

TEST(RunRecord, HoldsEveryFieldInOrderFromTheOutcome) {
  RunOutcome o;
  o.end = RunEnd::ChecksumsMatch;
  o.blocks_total = 2112;
  o.blocks_sent = 2112;
  o.file_checksum = "FFD0";
  o.unit_checksum = "FFD0";
  o.unit_software = "1.01";
  o.resends = 3;
  o.erase_errors = 1;
  o.reconnects = 2;
  const auto r = RunRecord(BenchSetup(), o, Times(111.26));
  std::vector<std::string> keys;
  for (const auto& [key, value] : r.items()) keys.push_back(key);
  // Comparing vectors pins the order as well as the names. An ordered_json keeps the order of
  // insertion, where a plain nlohmann::json would sort its keys, so a new field must be listed
  // here at its place.
  EXPECT_EQ(keys, (std::vector<std::string>{"record_id", "program", "host", "port", "device", "port_path", "usb_serial", "unit_serial", "baud", "kind", "input",
                                            "input_sha256", "signature_checked", "signature_key_id",
                                            "signature_trusted_comment", "blocks", "file_checksum", "unit_checksum",
                                            "unit_version", "verified", "result", "message", "resends",
                                            "erase_errors", "reconnects", "resumed", "started", "ended", "seconds"}));
  EXPECT_EQ(r["program"], "tvuflash 3.0");
  EXPECT_EQ(r["baud"], 57600);
  EXPECT_EQ(r["blocks"], 2112);
  EXPECT_EQ(r["unit_checksum"], "FFD0");
  EXPECT_EQ(r["unit_version"], "1.01");
  EXPECT_EQ(r["verified"], true);
  EXPECT_EQ(r["result"], "success");
  // The outcome's message was left unset, so this text is derived from how the run ended.
  EXPECT_EQ(r["message"], "Checksums match, Upload successful");
  EXPECT_EQ(r["resends"], 3);
  EXPECT_EQ(r["erase_errors"], 1);
  EXPECT_EQ(r["reconnects"], 2);
  EXPECT_EQ(r["resumed"], true);
  // The length is rounded to one decimal, not cut: 111.26 s gives 111.3.
  EXPECT_DOUBLE_EQ(r["seconds"].template get<double>(), 111.3);
  // regex_match must cover the whole text, so a fraction of a second or a closing Z would fail,
  // even though the end falls 260 ms past a full second.
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(r["started"].template get<std::string>(), iso)) << r["started"];
  EXPECT_TRUE(std::regex_match(r["ended"].template get<std::string>(), iso)) << r["ended"];
  // The dump parses back to the same object.
  EXPECT_EQ(nlohmann::ordered_json::parse(r.dump()), r);
}

// An upload under 2000 blocks is acknowledged block by block but never checked as a whole:
// success, not verified, and the unit's checksum and version are null (never asked).
TEST(RunRecord, UncheckedUploadIsASuccessThatIsNotVerified) {
  RunOutcome o;
  o.end = RunEnd::Completed;
  o.blocks_total = 46;
  o.file_checksum = "1DFC";
  const auto r = RunRecord(BenchSetup(), o, Times(2));
  EXPECT_EQ(r["result"], "success");
  EXPECT_EQ(r["verified"], false);
  EXPECT_TRUE(r["unit_checksum"].is_null());
  EXPECT_TRUE(r["unit_version"].is_null());
  EXPECT_NE(r["message"].template get<std::string>().find("not verified"), std::string::npos);
  // rfind from position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the line open.
  EXPECT_EQ(ResultLine(o, "main").rfind("Result: success, not verified: ", 0), 0u) << ResultLine(o, "main");
}

// A run that went on after its line came back says so, in the record and in the result line.
TEST(RunRecord, AResumedRunSaysSo) {
  RunOutcome o;
  o.end = RunEnd::ChecksumsMatch;
  o.blocks_total = 2112;
  EXPECT_EQ(RunRecord(BenchSetup(), o, Times(1))["resumed"], false);
  EXPECT_EQ(ResultLine(o, "main").find("resumed"), std::string::npos);
  o.reconnects = 1;
  EXPECT_EQ(RunRecord(BenchSetup(), o, Times(1))["resumed"], true);
  EXPECT_EQ(ResultLine(o, "main"), "Result: success, verified: Checksums match, Upload successful; resumed after the line was lost once");
  o.reconnects = 3;
  EXPECT_NE(ResultLine(o, "main").find("; resumed after the line was lost 3 times"), std::string::npos);
}

struct EndCase {
  RunEnd end;
  const char* word;
};

class ResultWords : public ::testing::TestWithParam<EndCase> {};

// Completed and ChecksumsMatch share the word success, so verified is what tells them apart; it
// must be false for the other ends.
TEST_P(ResultWords, OneWordPerEndAndOnlyAMatchIsVerified) {
  RunOutcome o;
  o.end = GetParam().end;
  // A success keeps an empty message, as its wording comes from the end. A failure's text must
  // reach both the record and the result line unchanged.
  o.message = o.succeeded() ? "" : "what the operator saw";
  const auto r = RunRecord(BenchSetup(), o, Times(1));
  EXPECT_EQ(r["result"], GetParam().word);
  EXPECT_EQ(r["verified"], o.end == RunEnd::ChecksumsMatch);
  if (!o.succeeded()) {
    EXPECT_EQ(r["message"], "what the operator saw");
    EXPECT_EQ(ResultLine(o, "main"), "Result: " + std::string(GetParam().word) + ": what the operator saw");
  }
}

// With no name generator, GoogleTest names the cases by index: 0 is None, 3 is ChecksumsDifferent.
// A row put in the middle renumbers those after it, and a new RunEnd value is not tested until it
// gets a row.
INSTANTIATE_TEST_SUITE_P(
    EveryEnd, ResultWords,
    ::testing::Values(EndCase{RunEnd::None, "unfinished"}, EndCase{RunEnd::Completed, "success"},
                      EndCase{RunEnd::ChecksumsMatch, "success"},
                      EndCase{RunEnd::ChecksumsDifferent, "checksums-different"},
                      EndCase{RunEnd::UploadFailed, "upload-failed"}, EndCase{RunEnd::Halted, "halted"},
                      EndCase{RunEnd::TimedOut, "timeout"},
                      EndCase{RunEnd::UnexpectedResponse, "unexpected-response"},
                      EndCase{RunEnd::PortNotOpened, "port-not-open"}, EndCase{RunEnd::PortLost, "port-lost"},
                      EndCase{RunEnd::Refused, "refused"}, EndCase{RunEnd::Interrupted, "stopped"},
                      EndCase{RunEnd::Error, "error"}));

// An empty text in the setup becomes null in the record, not an empty string. BenchSetup leaves
// the signature fields alone, which gives false with a null key id and comment.
TEST(RunRecord, FactoryRunWithoutInputHasNullInput) {
  RecordSetup s = BenchSetup();
  s.kind = "factory";
  s.input.clear();
  s.input_sha256.clear();
  RunOutcome o;
  o.end = RunEnd::Completed;
  const auto r = RunRecord(s, o, Times(11));
  EXPECT_EQ(r["kind"], "factory");
  EXPECT_TRUE(r["input"].is_null());
  EXPECT_TRUE(r["input_sha256"].is_null());
  EXPECT_EQ(r["signature_checked"], false);
  EXPECT_TRUE(r["signature_key_id"].is_null());
  EXPECT_TRUE(r["signature_trusted_comment"].is_null());
}

TEST(RunRecord, CarriesTheCheckedSignatureAndANewIdEachTime) {
  RecordSetup s = BenchSetup();
  s.signature_checked = true;
  s.signature_key_id = "3A1F5C0E9B2D4871";
  s.signature_trusted_comment = "timestamp:1767225600 file:modem.h86 release 4.2";
  RunOutcome o;
  o.end = RunEnd::ChecksumsMatch;
  // Both calls get the same setup, outcome and times, so the ids differ only because RunRecord
  // makes a new one per call. Calling it twice for one run gives two ids.
  const auto first = RunRecord(s, o, Times(5));
  const auto second = RunRecord(s, o, Times(5));
  EXPECT_EQ(first["signature_checked"], true);
  EXPECT_EQ(first["signature_key_id"], "3A1F5C0E9B2D4871");
  EXPECT_EQ(first["signature_trusted_comment"], "timestamp:1767225600 file:modem.h86 release 4.2");
  EXPECT_NE(first["record_id"], second["record_id"]);
}

}  // namespace
}  // namespace tvu
