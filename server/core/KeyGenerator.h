#pragma once
// Keys handed out for tables without an identity column: mask "XX" gives
// zero-padded two-digit text ("05"), mask "A" an integer. A key given back and
// still unused is handed out again before a new one.
#include "core/Connection.h"

#include <string>

namespace quorvel::server {

mw::Value generateId(Connection& connection, const std::string& table, const std::string& field,
                     const std::string& mask);
void freeUnusedId(Connection& connection, const std::string& table, const std::string& field, const mw::Value& value);

}  // namespace quorvel::server
