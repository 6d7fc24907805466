#pragma once
// The far end of forwarding: takes one record at a time. Delivery is idempotent: a record the far
// end already has (its answer lost, or sent again after a restart) is not stored twice.
#include <memory>
#include <string>

#include "forward/forward_target.h"

namespace tvu {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // True when the far end has the record (now or from before); else `error` says why not.
  virtual bool Deliver(const std::string& record_id, const std::string& json_line, std::string& error) = 0;
  // From another thread: a delivery under way ends soon, as failed (the program is ending).
  virtual void Cancel() = 0;
};

// The sink for the target on this system; throws std::invalid_argument where the system's
// libraries cannot reach that kind of target.
std::unique_ptr<RecordSink> MakeRecordSink(const ForwardTarget& target);

// The two kinds, where the system has them.
std::unique_ptr<RecordSink> MakePostgresSink(const std::string& conninfo);
std::unique_ptr<RecordSink> MakeHttpSink(const std::string& url);

}  // namespace tvu
