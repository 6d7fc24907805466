// The local record file as the spool: what waits is what lies after the confirmed offset, a line
// still being written waits for its end, and a file cut back is sent again from its start.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "forward/forward_state.h"
#include "forward/forward_target.h"
#include "forward/record_forwarder.h"
#include "forward/record_spool.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// A far end of the test's own that keeps what it is given and fails when told.
class Keeper : public RecordSink {
 public:
  bool Deliver(const std::string& id, const std::string& line, std::string& error) override {
    if (fail_next > 0) {
      --fail_next;
      error = "down";
      return false;
    }
    ids.push_back(id);
    lines.push_back(line);
    return true;
  }
  void Cancel() override {}
  int fail_next = 0;
  std::vector<std::string> ids, lines;
};

// Binary: the record files hold LF line ends on every system.
void Append(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::app | std::ios::binary) << text; }

TEST(ForwardTarget, TakesDatabasesAndReceiversButNoPasswords) {
  EXPECT_EQ(ParseForwardTarget("postgresql://db.local/factory").kind, ForwardKind::PostgreSql);
  EXPECT_EQ(ParseForwardTarget("postgres:///factory?host=/run/pg").kind, ForwardKind::PostgreSql);
  EXPECT_EQ(ParseForwardTarget("https://mes.local/units").kind, ForwardKind::Http);
  EXPECT_EQ(ParseForwardTarget("postgresql://tvu@db/factory").kind, ForwardKind::PostgreSql);  // a user alone
  for (const char* bad : {"postgresql://tvu:secret@db/factory", "https://u:p@mes/units",
                          "postgresql://db/factory?password=x", "ftp://mes/units", "db.local"}) {
    EXPECT_THROW(ParseForwardTarget(bad), std::invalid_argument) << bad;
  }
}

TEST(RecordSpool, ALineWithoutItsEndWaitsAndOthersAreSkipped) {
  TempDir dir;
  const std::string file = dir.File("units.jsonl");
  Append(file, "{\"record_id\":\"a\",\"n\":1}\nnot json\n{\"n\":2}\n{\"record_id\":\"c\"");
  const auto r = ReadSpool(file, 0, 100);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].record_id, "a");
  // The line that is no record is behind the first one's end, so it is never sent.
  EXPECT_EQ(r[0].end, static_cast<std::int64_t>(std::string("{\"record_id\":\"a\",\"n\":1}\nnot json\n").size()));
  // A record without an id is kept under its text's digest.
  EXPECT_EQ(r[1].record_id.rfind("sha256:", 0), 0u);
  EXPECT_EQ(r[1].record_id, IdOfRecord("{\"n\":2}"));
  EXPECT_EQ(CountSpooled(file, 0), 3);
}

TEST(RecordSpool, SendsWhatWaitsOnceAndGoesOnAfterAFailure) {
  TempDir dir;
  const std::string file = dir.File("units.jsonl");
  const ForwardTarget to = ParseForwardTarget("https://mes.local/units");
  Keeper far;
  Append(file, "{\"record_id\":\"1\"}\n{\"record_id\":\"2\"}\n{\"record_id\":\"3\"}\n");
  far.fail_next = 1;
  PushOutcome out = PushRecordFile(file, to, far);
  EXPECT_EQ(out.delivered, 0);
  EXPECT_EQ(out.waiting, 3);
  EXPECT_EQ(out.error, "down");
  out = PushRecordFile(file, to, far);
  EXPECT_EQ(out.delivered, 3);
  EXPECT_EQ(out.waiting, 0);
  Append(file, "{\"record_id\":\"4\"}\n");
  out = PushRecordFile(file, to, far);
  EXPECT_EQ(out.delivered, 1);
  EXPECT_EQ(far.ids, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(LoadForwardState(ForwardStatePath(file, to.url)).confirmed, 4);
}

TEST(RecordSpool, AFileCutBackIsSentAgainFromItsStart) {
  TempDir dir;
  const std::string file = dir.File("units.jsonl");
  const ForwardTarget to = ParseForwardTarget("https://mes.local/units");
  Keeper far;
  Append(file, "{\"record_id\":\"1\"}\n{\"record_id\":\"2\"}\n");
  PushRecordFile(file, to, far);
  std::ofstream(file, std::ios::trunc | std::ios::binary) << "{\"record_id\":\"9\"}\n";
  const PushOutcome out = PushRecordFile(file, to, far);
  EXPECT_EQ(out.delivered, 1);
  EXPECT_EQ(far.ids.back(), "9");
}

TEST(RecordForwarder, DeliversInTheBackgroundAndDrains) {
  TempDir dir;
  const std::string file = dir.File("units.jsonl");
  auto keeper = std::make_unique<Keeper>();
  Keeper* far = keeper.get();
  far->fail_next = 2;
  ForwardTiming quick;
  quick.first_retry = std::chrono::milliseconds(10);
  Append(file, "{\"record_id\":\"1\"}\n");
  RecordForwarder f(file, ParseForwardTarget("https://mes.local/units"), std::move(keeper), quick);
  Append(file, "{\"record_id\":\"2\"}\n");
  f.Wake();
  ASSERT_TRUE(f.Drain(std::chrono::seconds(10)));
  EXPECT_EQ(f.Status().waiting, 0);
  EXPECT_EQ(f.Status().delivered, 2);
  EXPECT_EQ(far->ids, (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace tvu
