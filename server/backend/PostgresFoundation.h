#pragma once
// The SQL that a PostgreSQL database needs before the desk's tables: the collation,
// the BIT and text domains, the caller functions and the SQL Server functions. It may
// run again on a database that has them.
#include <string>

namespace quorvel::backend {

const std::string& postgresFoundation();

// The SQL that makes sure of the sessions' roles and their rights once the desk's
// tables exist; it may run again.
const std::string& postgresAccessRules();

}  // namespace quorvel::backend
