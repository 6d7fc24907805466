/*
 * Opens a libpq connection, runs parameterised statements on it and turns the text cells of the
 * results into C++ values. A failed connection or statement becomes a std::runtime_error with
 * libpq's message on one line. PQgetvalue gives an empty string for a null, which Number and Real
 * read as 0, so IsNull must be asked first where the difference matters.
 */
#include "report_db/pq_database.h"

#include <cstdlib>
#include <stdexcept>

namespace tvu::report {
namespace {

// libpq's message on one line: it goes into an error line.
std::string OneLine(const char* text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s) {
    if (c == '\n' || c == '\t') c = ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The server's notices are no business of the report's reader.
void IgnoreNotice(void*, const char*) {}

}  // namespace

PqDatabase::PqDatabase(const std::string& address) {
  // Times without an offset are UTC, days ISO, as the records' writer has them.
  const char* keys[] = {"dbname", "connect_timeout", "options", "application_name", nullptr};
  const char* values[] = {address.c_str(), "10", "-c TimeZone=UTC -c DateStyle=ISO -c extra_float_digits=1",
                          "tvuflash report", nullptr};
  // With expand_dbname set, libpq takes the address apart as a connection string; the entries
  // after dbname override the same settings in it.
  conn_.reset(PQconnectdbParams(keys, values, /*expand_dbname=*/1));
  // A failed connection still yields an object, which holds the message; only a lack of memory
  // yields null.
  if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
    throw std::runtime_error("cannot reach the database: " +
                             (conn_ ? OneLine(PQerrorMessage(conn_.get())) : std::string("out of memory")));
  }
  PQsetNoticeProcessor(conn_.get(), IgnoreNotice, nullptr);
}

PgResult PqDatabase::Query(const std::string& sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  // The pointers borrow from `params`, which outlives the call. No parameter types are given, so
  // the server infers them or follows the casts in the SQL; the last 0 asks for text results, as
  // the readers below expect.
  PgResult r(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0));
  // A null result reports PGRES_FATAL_ERROR, so it throws too. BEGIN and COMMIT end in
  // PGRES_COMMAND_OK.
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    throw std::runtime_error("the database: " + OneLine(PQerrorMessage(conn_.get())));
  }
  return r;
}

std::string Text(const PgResult& r, int row, int column) { return PQgetvalue(r.get(), row, column); }

std::int64_t Number(const PgResult& r, int row, int column) {
  return std::strtoll(PQgetvalue(r.get(), row, column), nullptr, 10);
}

double Real(const PgResult& r, int row, int column) { return std::strtod(PQgetvalue(r.get(), row, column), nullptr); }

bool IsNull(const PgResult& r, int row, int column) { return PQgetisnull(r.get(), row, column) != 0; }

int Rows(const PgResult& r) { return PQntuples(r.get()); }

std::vector<double> Reals(const std::string& array_text) {
  std::vector<double> out;
  // Steps over the opening brace: "{1.5,2}" yields 1.5 and 2.
  const char* p = array_text.c_str() + (array_text.empty() ? 0 : 1);
  while (*p != '\0' && *p != '}') {
    char* end = nullptr;
    out.push_back(std::strtod(p, &end));
    // Nothing was parsed, as at a NULL element; going on would loop forever.
    if (end == p) break;
    p = *end == ',' ? end + 1 : end;
  }
  return out;
}

std::string ArrayElement(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Inside the quotes only these two need a backslash; commas and braces stand as they are.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace tvu::report
