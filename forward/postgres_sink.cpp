// Records into one PostgreSQL table through libpq: a column per field of the record (filled from
// the record itself by the server, so a field the table lacks stays in the jsonb only), the whole
// record as jsonb, record_id unique. The table, its indexes and the schema version are made when
// missing; an insert of a record the table has already does nothing.
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "forward/record_sink.h"
#include "forward/records_table.h"

namespace tvu {
namespace {

constexpr int kSchemaVersion = 2;

// Version 2 adds what reports over the table need: the unit's serial, the start on the station's
// own clock (its day, its local times), the order of arrival (the order of a station's file, for
// records started in the same second) and the indexes of the report's filters.
const char* const kCreate = R"sql(
CREATE TABLE tvuflash_records (
  record_id text PRIMARY KEY,
  program text, host text, port text, device text, port_path text, usb_serial text, baud integer,
  kind text, input text, input_sha256 text, blocks bigint, file_checksum text, unit_checksum text,
  unit_version text, verified boolean, result text, message text, resends bigint, erase_errors bigint,
  reconnects bigint, resumed boolean, started timestamptz, ended timestamptz, seconds double precision,
  unit_serial text,
  started_local timestamp,
  seq bigint GENERATED ALWAYS AS IDENTITY,
  record jsonb NOT NULL,
  received timestamptz DEFAULT now());
)sql";

// From version 1 (the table without these columns) to 2: the new columns filled from the records.
const char* const kMigrateFrom1 = R"sql(
ALTER TABLE tvuflash_records ADD COLUMN IF NOT EXISTS unit_serial text,
  ADD COLUMN IF NOT EXISTS started_local timestamp,
  ADD COLUMN IF NOT EXISTS seq bigint GENERATED ALWAYS AS IDENTITY;
UPDATE tvuflash_records SET unit_serial = record->>'unit_serial', started_local = (record->>'started')::timestamp;
DROP INDEX IF EXISTS tvuflash_records_port;
)sql";

const char* const kIndexes = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS tvuflash_records_seq ON tvuflash_records (seq);
CREATE INDEX IF NOT EXISTS tvuflash_records_started ON tvuflash_records (started, seq);
CREATE INDEX IF NOT EXISTS tvuflash_records_started_local ON tvuflash_records (started_local);
CREATE INDEX IF NOT EXISTS tvuflash_records_port ON tvuflash_records (port);
CREATE INDEX IF NOT EXISTS tvuflash_records_host ON tvuflash_records (host);
CREATE INDEX IF NOT EXISTS tvuflash_records_unit_serial ON tvuflash_records (unit_serial);
CREATE INDEX IF NOT EXISTS tvuflash_records_input ON tvuflash_records (input_sha256);
)sql";

// The rows no report reads as records, found without a pass over the table.
std::string NotRecordsIndex() {
  return std::string("CREATE INDEX IF NOT EXISTS tvuflash_records_not_records ON tvuflash_records (seq) WHERE NOT ") +
         kRowIsUnitRecord;
}

// The record's own fields fill the columns of the same name (a field the table lacks stays in the
// jsonb only); `started_local` is its start as written, the offset left out; `seq` and `received`
// are the server's.
const char* const kInsert = R"sql(
INSERT INTO tvuflash_records (record_id, program, host, port, device, port_path, usb_serial, baud, kind, input,
  input_sha256, blocks, file_checksum, unit_checksum, unit_version, verified, result, message, resends,
  erase_errors, reconnects, resumed, started, ended, seconds, unit_serial, started_local, record)
SELECT r.record_id, r.program, r.host, r.port, r.device, r.port_path, r.usb_serial, r.baud, r.kind, r.input,
  r.input_sha256, r.blocks, r.file_checksum, r.unit_checksum, r.unit_version, r.verified, r.result, r.message,
  r.resends, r.erase_errors, r.reconnects, r.resumed, r.started, r.ended, r.seconds, r.unit_serial,
  r.started_local, r.record
FROM jsonb_populate_record(NULL::tvuflash_records,
       $2::jsonb || jsonb_build_object('record_id', $1::text, 'record', $2::jsonb,
                                       'started_local', $2::jsonb->'started')) AS r
ON CONFLICT (record_id) DO NOTHING
)sql";

// A record whose field has a value its column cannot take (a foreign file's "baud": "x") is kept
// whole in the jsonb only: its columns stay empty, so reports read the row as no record, and the
// records after it are not held up behind it for ever.
const char* const kInsertWhole = R"sql(
INSERT INTO tvuflash_records (record_id, record) VALUES ($1::text, $2::jsonb)
ON CONFLICT (record_id) DO NOTHING
)sql";

// SQLSTATE class 22: a data exception (a value of the wrong type or out of its column's range).
bool DataException(const PGresult* r) {
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  return state != nullptr && state[0] == '2' && state[1] == '2';
}

struct ConnCloser {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClearer {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// libpq's message on one line: it goes into a status line.
std::string Trimmed(const char* text) {
  std::string s;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    const bool space = *p == '\n' || *p == '\t';
    if (space && (s.empty() || s.back() == ' ')) continue;
    s += space ? ' ' : *p;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The server's notices ("relation ... already exists, skipping") are no business of the operator.
void IgnoreNotice(void*, const char*) {}

class PostgresSink : public RecordSink {
 public:
  explicit PostgresSink(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~PostgresSink() override { ForgetCancel(); }

  void Cancel() override {
    std::lock_guard<std::mutex> lock(cancel_mutex_);
    cancelled_ = true;
    if (cancel_ != nullptr) {
      char why[256];
      PQcancel(cancel_, why, sizeof why);
    }
  }

  bool Deliver(const std::string& record_id, const std::string& json_line, std::string& error) override {
    if (!Connected(error)) return false;
    const char* values[2] = {record_id.c_str(), json_line.c_str()};
    Result r(PQexecParams(conn_.get(), kInsert, 2, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) return true;
    if (DataException(r.get())) {
      r.reset(PQexecParams(conn_.get(), kInsertWhole, 2, nullptr, values, nullptr, nullptr, 0));
      if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) return true;
    }
    error = Trimmed(PQerrorMessage(conn_.get()));
    // A broken connection is made anew next time; a refused insert is told as it is.
    if (PQstatus(conn_.get()) != CONNECTION_OK) Disconnect();
    return false;
  }

 private:
  void ForgetCancel() {
    std::lock_guard<std::mutex> lock(cancel_mutex_);
    if (cancel_ != nullptr) PQfreeCancel(cancel_);
    cancel_ = nullptr;
  }
  void Disconnect() {
    ForgetCancel();
    conn_.reset();
  }

  bool Connected(std::string& error) {
    if (conn_ && PQstatus(conn_.get()) == CONNECTION_OK) return true;
    Disconnect();
    {
      std::lock_guard<std::mutex> lock(cancel_mutex_);
      if (cancelled_) {
        error = "cancelled";
        return false;
      }
    }
    // A server that does not answer is given up after a few seconds, and a statement that hangs
    // after 15 s: the next attempt comes later. Times without an offset are read as UTC, as the
    // report reads them.
    const char* keys[] = {"dbname", "connect_timeout", "options", "application_name", nullptr};
    const char* values[] = {conninfo_.c_str(), "5", "-c statement_timeout=15000 -c TimeZone=UTC", "tvuflash", nullptr};
    conn_.reset(PQconnectdbParams(keys, values, /*expand_dbname=*/1));
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
      error = conn_ ? Trimmed(PQerrorMessage(conn_.get())) : std::string("out of memory");
      conn_.reset();
      return false;
    }
    PQsetNoticeProcessor(conn_.get(), IgnoreNotice, nullptr);
    {
      std::lock_guard<std::mutex> lock(cancel_mutex_);
      cancel_ = PQgetCancel(conn_.get());
    }
    if (!MadeTable(error)) {
      Disconnect();
      return false;
    }
    return true;
  }

  bool Exec(const char* sql, std::string& error) {
    Result r(PQexec(conn_.get(), sql));
    if (PQresultStatus(r.get()) == PGRES_COMMAND_OK || PQresultStatus(r.get()) == PGRES_TUPLES_OK) return true;
    error = Trimmed(PQerrorMessage(conn_.get()));
    return false;
  }

  // The table at this program's schema version: made when missing, brought up from an earlier
  // version, refused when later. In one transaction under a lock, so that stations starting at
  // the same time do it once.
  bool MadeTable(std::string& error) {
    // Bringing a year of records up to date takes longer than a delivery may.
    if (!Exec("BEGIN; SET LOCAL statement_timeout = 0; SELECT pg_advisory_xact_lock(7216011);"
              "CREATE TABLE IF NOT EXISTS tvuflash_schema (version integer NOT NULL)",
              error)) {
      error = "cannot make the records table: " + error;
      return false;
    }
    Result v(PQexec(conn_.get(), "SELECT max(version), to_regclass('tvuflash_records') IS NOT NULL FROM tvuflash_schema"));
    if (PQresultStatus(v.get()) != PGRES_TUPLES_OK || PQntuples(v.get()) != 1) {
      error = "cannot read the records table's schema version: " + Trimmed(PQerrorMessage(conn_.get()));
      Exec("ROLLBACK", error);
      return false;
    }
    const bool has_table = std::string(PQgetvalue(v.get(), 0, 1)) == "t";
    // A table without a version is the first version's.
    const int version = PQgetisnull(v.get(), 0, 0) != 0 ? (has_table ? 1 : 0) : std::atoi(PQgetvalue(v.get(), 0, 0));
    if (version > kSchemaVersion) {
      error = "the records table is of a later schema (version " + std::to_string(version) + ") than this program knows (" +
              std::to_string(kSchemaVersion) + ")";
      std::string ignored;
      Exec("ROLLBACK", ignored);
      return false;
    }
    bool ok = true;
    if (version == 0) ok = Exec(kCreate, error);
    if (ok && version == 1) ok = Exec(kMigrateFrom1, error);
    if (ok) ok = Exec(kIndexes, error);
    if (ok) ok = Exec(NotRecordsIndex().c_str(), error);
    if (ok && version < kSchemaVersion) {
      ok = Exec(("DELETE FROM tvuflash_schema; INSERT INTO tvuflash_schema (version) VALUES (" +
                 std::to_string(kSchemaVersion) + ")").c_str(),
                error);
    }
    if (ok) ok = Exec("COMMIT", error);
    if (!ok) {
      error = "cannot make the records table: " + error;
      std::string ignored;
      Exec("ROLLBACK", ignored);
    }
    return ok;
  }

  const std::string conninfo_;
  std::unique_ptr<PGconn, ConnCloser> conn_;
  std::mutex cancel_mutex_;
  PGcancel* cancel_ = nullptr;  // for Cancel() from another thread
  bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<RecordSink> MakePostgresSink(const std::string& conninfo) {
  return std::make_unique<PostgresSink>(conninfo);
}

}  // namespace tvu
