#pragma once
// tvuflash records push FILE... --to URL: sends what record files hold that the far end lacks (a
// PC that was offline, older files), each record once.
#include <string>
#include <vector>

namespace tvu {

struct RecordsPushOptions {
  std::vector<std::string> files;
  std::string to;
};

// 0 when every record is delivered, 1 when some still wait, 2 for an address or file that cannot
// be used.
int RunRecordsPush(const RecordsPushOptions& o);

}  // namespace tvu
