// What the comparison with the files' report does not show of the report over the records table:
// the failed units, oldest first with where they failed; the units flashed more than once, with
// the ports they were flashed at; the rows that are no records. Against a PostgreSQL server of the
// test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "forward/record_sink.h"
#include "forward/record_spool.h"
#include "report_db/database_figures.h"

namespace tvu::report {
namespace {

class Server {
 public:
  Server() {
    char folder[] = "/tmp/tvu-report-db-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    dir_ = folder;
    // The server runs as another user under root: the folder must be open to it.
    std::system(("chmod 755 " + dir_).c_str());
    const char* source = std::getenv("TVU_SOURCE_DIR");
    script_ = std::string(source != nullptr ? source : ".") + "/tests/e2e/lib/pg_server.sh";
    if (std::system((script_ + " start " + dir_ + "/pg > " + dir_ + "/uri").c_str()) != 0) return;
    std::ifstream in(dir_ + "/uri");
    std::getline(in, uri_);
  }
  ~Server() {
    if (dir_.empty()) return;
    std::system((script_ + " stop " + dir_ + "/pg").c_str());
    std::system(("rm -rf " + dir_).c_str());
  }
  const std::string& uri() const { return uri_; }

 private:
  std::string dir_, script_, uri_;
};

std::string Record(const std::string& id, const std::string& port, const std::string& minute, const std::string& result,
                   const std::string& serial, const std::string& message = "") {
  return R"({"record_id":")" + id + R"(","host":"bench1","port":")" + port + R"(","result":")" + result +
         R"(","message":")" + message + R"(","started":"2026-12-22T09:)" + minute + R"(:00+01:00","seconds":10,)" +
         R"("unit_serial":)" + (serial.empty() ? "null" : "\"" + serial + "\"") + "}";
}

TEST(DatabaseFigures, ListsTheFailedUnitsAndTheUnitsFlashedAgain) {
  Server server;
  ASSERT_FALSE(server.uri().empty()) << "the PostgreSQL server did not start";
  const std::unique_ptr<RecordSink> sink = MakePostgresSink(server.uri());
  // Stored out of order: the lists follow the starts.
  const std::vector<std::string> records = {
      Record("e", "COM2", "04", "success", "SN1"),
      Record("a", "COM1", "00", "success", "SN1"),
      Record("b", "COM2", "01", "timeout", "SN2", "block 3: no answer"),
      Record("c", "COM12", "02", "success", "SN1"),
      Record("d", "COM1", "03", "checksum", "", "the unit's checksum differs"),
      Record("f", "COM1", "05", "success", "SN3"),
      Record("g", "COM1", "06", "success", "SN3"),
      Record("h", "COM5", "07", "success", "SN4"),
      // No records to a report, as a file's line without a result is none: counted apart.
      R"({"record_id":"i","host":"bench1","port":"COM5","started":"2026-12-22T09:08:00+01:00"})",
      R"({"record_id":"j","host":"bench1","port":"COM5","result":"success","resends":-1,)"
      R"("started":"2026-12-22T09:09:00+01:00"})",
  };
  for (const std::string& r : records) {
    std::string error;
    ASSERT_TRUE(sink->Deliver(IdOfRecord(r), r, error)) << error;
  }
  const Figures f = ComputeDatabaseFigures(server.uri(), {});
  EXPECT_EQ(f.all.units, 8);
  EXPECT_EQ(f.bad_line_count, 2);
  ASSERT_EQ(f.bad_lines.size(), 2u);
  EXPECT_EQ(f.bad_lines[0].file, "tvuflash_records");
  EXPECT_EQ(f.bad_lines[0].why, "no result");
  EXPECT_EQ(f.bad_lines[1].why, "resends is no count from 0 to 2147483647");
  EXPECT_EQ(f.failed_unit_count, 2);
  ASSERT_EQ(f.failed_units.size(), 2u);
  EXPECT_EQ(f.failed_units[0].port, "COM2");
  EXPECT_EQ(f.failed_units[0].started, "2026-12-22T09:01:00+01:00");
  EXPECT_EQ(f.failed_units[0].unit_serial, "SN2");
  EXPECT_EQ(f.failed_units[0].result, "timeout");
  EXPECT_EQ(f.failed_units[0].message, "block 3: no answer");
  EXPECT_EQ(f.failed_units[1].port, "COM1");
  EXPECT_EQ(f.failed_units[1].unit_serial, "");
  EXPECT_EQ(f.failed_units[1].message, "the unit's checksum differs");
  ASSERT_EQ(f.reflashed.size(), 2u);
  EXPECT_EQ(f.reflashed[0].unit_serial, "SN1");
  EXPECT_EQ(f.reflashed[0].successes, 3);
  EXPECT_EQ(f.reflashed[0].first_started, "2026-12-22T09:00:00+01:00");
  EXPECT_EQ(f.reflashed[0].last_started, "2026-12-22T09:04:00+01:00");
  EXPECT_EQ(f.reflashed[0].ports, (std::vector<std::string>{"COM1", "COM2", "COM12"}));
  EXPECT_EQ(f.reflashed[1].unit_serial, "SN3");
  EXPECT_EQ(f.reflashed[1].ports, std::vector<std::string>{"COM1"});

  // The filters hold for the lists too.
  RecordFilter one_port;
  one_port.ports = {"COM1"};
  const Figures com1 = ComputeDatabaseFigures(server.uri(), one_port);
  EXPECT_EQ(com1.failed_unit_count, 1);
  ASSERT_EQ(com1.reflashed.size(), 1u);
  EXPECT_EQ(com1.reflashed[0].unit_serial, "SN3");
  RecordFilter serials;
  serials.unit_serials = {"SN1"};
  const Figures sn1 = ComputeDatabaseFigures(server.uri(), serials);
  EXPECT_EQ(sn1.all.units, 3);
  EXPECT_EQ(sn1.failed_unit_count, 0);
}

}  // namespace
}  // namespace tvu::report
