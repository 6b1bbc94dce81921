#pragma once
// The SQL that a PostgreSQL database needs before the desk's tables: the collation,
// the BIT and text domains, the caller functions and the SQL Server functions. It may
// run again on a database that has them.
#include <string>

namespace quorvel::backend {

const std::string& postgresFoundation();

}  // namespace quorvel::backend
