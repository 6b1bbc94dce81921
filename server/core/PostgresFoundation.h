#pragma once
// The SQL that a PostgreSQL database needs before the desk's tables: the collation,
// the BIT domain, the caller functions and the SQL Server functions.
#include <string>

namespace quorvel::server {

const std::string& postgresFoundation();

}  // namespace quorvel::server
