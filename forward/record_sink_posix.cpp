/*
 * Picks the sink by target kind: PostgreSQL gets its own, everything else goes over HTTP.
 */
#include "forward/record_sink.h"

namespace tvu {

std::unique_ptr<RecordSink> MakeRecordSink(const ForwardTarget& target) {
  if (target.kind == ForwardKind::PostgreSql) return MakePostgresSink(target.url);
  return MakeHttpSink(target.url);
}

}  // namespace tvu
