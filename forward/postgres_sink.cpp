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

namespace tvu {
namespace {

constexpr int kSchemaVersion = 1;

const char* const kCreate = R"sql(
CREATE TABLE IF NOT EXISTS tvuflash_schema (version integer NOT NULL);
INSERT INTO tvuflash_schema (version) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM tvuflash_schema);
CREATE TABLE IF NOT EXISTS tvuflash_records (
  record_id text PRIMARY KEY,
  program text, host text, port text, device text, port_path text, usb_serial text, baud integer,
  kind text, input text, input_sha256 text, blocks bigint, file_checksum text, unit_checksum text,
  unit_version text, verified boolean, result text, message text, resends bigint, erase_errors bigint,
  reconnects bigint, resumed boolean, started timestamptz, ended timestamptz, seconds double precision,
  unit_serial text,
  record jsonb NOT NULL,
  received timestamptz DEFAULT now());
CREATE INDEX IF NOT EXISTS tvuflash_records_started ON tvuflash_records (started);
CREATE INDEX IF NOT EXISTS tvuflash_records_port ON tvuflash_records (host, port);
CREATE INDEX IF NOT EXISTS tvuflash_records_unit_serial ON tvuflash_records (unit_serial);
CREATE INDEX IF NOT EXISTS tvuflash_records_input ON tvuflash_records (input_sha256);
)sql";

// The record's own fields fill the columns of the same name; `received` is the server's time.
const char* const kInsert = R"sql(
INSERT INTO tvuflash_records
SELECT (jsonb_populate_record(NULL::tvuflash_records,
          $2::jsonb || jsonb_build_object('record_id', $1::text, 'record', $2::jsonb, 'received', now()))).*
ON CONFLICT (record_id) DO NOTHING
)sql";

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
    // after 15 s: the next attempt comes later.
    const char* keys[] = {"dbname", "connect_timeout", "options", "application_name", nullptr};
    const char* values[] = {conninfo_.c_str(), "5", "-c statement_timeout=15000", "tvuflash", nullptr};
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
    Result r(PQexec(conn_.get(), kCreate));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      error = "cannot make the records table: " + Trimmed(PQerrorMessage(conn_.get()));
      Disconnect();
      return false;
    }
    Result v(PQexec(conn_.get(), "SELECT max(version) FROM tvuflash_schema"));
    if (PQresultStatus(v.get()) == PGRES_TUPLES_OK && PQntuples(v.get()) == 1 &&
        std::atoi(PQgetvalue(v.get(), 0, 0)) > kSchemaVersion) {
      error = "the records table is of a later schema (version " + std::string(PQgetvalue(v.get(), 0, 0)) +
              ") than this program knows (" + std::to_string(kSchemaVersion) + ")";
      Disconnect();
      return false;
    }
    return true;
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
