#pragma once
// A read-only session with the records' database through libpq, for the report: its questions
// with their parameters, the answers' fields as text and numbers.
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvu::report {

struct PgResultClearer {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultClearer>;

class PqDatabase {
 public:
  // Throws std::runtime_error when the server cannot be reached.
  explicit PqDatabase(const std::string& address);
  // Throws std::runtime_error with the server's reason when the statement fails.
  PgResult Query(const std::string& sql, const std::vector<std::string>& params = {});

 private:
  struct Closer {
    void operator()(PGconn* c) const { PQfinish(c); }
  };
  std::unique_ptr<PGconn, Closer> conn_;
};

std::string Text(const PgResult& r, int row, int column);
std::int64_t Number(const PgResult& r, int row, int column);
double Real(const PgResult& r, int row, int column);
bool IsNull(const PgResult& r, int row, int column);
int Rows(const PgResult& r);
// "{1.5,2.25}": the numbers of an array as the server writes it.
std::vector<double> Reals(const std::string& array_text);
// A text as an element of an array the server reads: quoted, its quotes and backslashes escaped.
std::string ArrayElement(const std::string& text);

}  // namespace tvu::report
