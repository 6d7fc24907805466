#pragma once
// Where records go besides the local file: a PostgreSQL database (any libpq connection URI) or an
// HTTP(S) receiver. A password never goes into the address: it would stand in the process list,
// in scripts and in the records' own text; libpq takes it from its password or service file.
#include <string>

namespace tvu {

enum class ForwardKind { PostgreSql, Http };

struct ForwardTarget {
  ForwardKind kind = ForwardKind::Http;
  std::string url;  // as given
};

// True when the address carries a password ("user:secret@", "password=...").
bool AddressHoldsPassword(const std::string& url);

// Throws std::invalid_argument with the reason for an address that cannot be used.
ForwardTarget ParseForwardTarget(const std::string& url);

}  // namespace tvu
