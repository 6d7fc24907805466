#include "forward/forward_target.h"

#include <stdexcept>

namespace tvu {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The user-information part of a URL ("user:secret@"), empty when there is none.
std::string UserInfo(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  const std::size_t start = scheme + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const std::size_t at = authority.rfind('@');
  return at == std::string::npos ? std::string() : authority.substr(0, at);
}

}  // namespace

bool AddressHoldsPassword(const std::string& url) {
  return UserInfo(url).find(':') != std::string::npos || url.find("password=") != std::string::npos;
}

ForwardTarget ParseForwardTarget(const std::string& url) {
  ForwardTarget t;
  t.url = url;
  if (StartsWith(url, "postgresql://") || StartsWith(url, "postgres://")) {
    t.kind = ForwardKind::PostgreSql;
  } else if (StartsWith(url, "https://") || StartsWith(url, "http://")) {
    t.kind = ForwardKind::Http;
  } else {
    throw std::invalid_argument("--forward " + url +
                                ": not an address records can go to (postgresql://..., https://... or http://...)");
  }
  if (AddressHoldsPassword(url)) {
    throw std::invalid_argument(
        "--forward: the address holds a password; put it in the password file instead (PGPASSFILE, "
        "~/.pgpass, or a service file for PostgreSQL), so that it stands in no command line and no record");
  }
  return t;
}

}  // namespace tvu
