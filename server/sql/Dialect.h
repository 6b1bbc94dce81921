#pragma once

#include <string>
#include <string_view>

namespace quorvel::sql {

// The database the translated text runs on.
enum class Dialect { Sqlite, Postgres };

// A name quoted for the dialect. SQL Server names match in any case: SQLite compares
// quoted names so too, PostgreSQL folds unquoted names to lower case and keeps quoted
// ones as written, so there a quoted name is folded the same way.
std::string quoteName(std::string_view name, Dialect dialect);

}  // namespace quorvel::sql
