// Windows builds carry no PostgreSQL client library (none is packaged for the cross build): records
// reach a database there through an HTTP receiver in front of it.
#include "forward/record_sink.h"

#include <stdexcept>

namespace tvu {

std::unique_ptr<RecordSink> MakePostgresSink(const std::string&) {
  throw std::invalid_argument(
      "--forward postgresql://...: the Windows build has no PostgreSQL client; forward to an HTTP(S) receiver "
      "in front of the database instead");
}

std::unique_ptr<RecordSink> MakeRecordSink(const ForwardTarget& target) {
  if (target.kind == ForwardKind::PostgreSql) return MakePostgresSink(target.url);
  return MakeHttpSink(target.url);
}

}  // namespace tvu
