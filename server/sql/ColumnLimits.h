#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::sql {

// SQL Server refuses a value its column's type cannot hold, where SQLite would store
// it: an int past 32 bits, text longer than its varchar(n). Each limited column gets
// two triggers (on insert, on update of the column) that abort the statement with SQL
// Server's words before anything is written.
//
// The statements creating the triggers of one column, given its declared type (INT,
// INTEGER, SMALLINT, TINYINT, BIGINT, [N]VARCHAR(n), [N]CHAR(n)); none for a type
// without a limit. They create nothing that already exists.
std::vector<std::string> columnLimitTriggers(std::string_view table, std::string_view column,
                                             std::string_view declaredType);

// The statements dropping them; SQLite refuses to drop a column a trigger names.
std::vector<std::string> dropColumnLimitTriggers(std::string_view table, std::string_view column);

// PostgreSQL holds a text column to its width with a check constraint named after the
// table and column as declared, so that its refusal can say which, as SQL Server's does:
// the constraint clause to follow the column's type (width: its digits).
std::string postgresWidthCheck(std::string_view table, std::string_view column, std::string_view width);
// Whether a constraint is such a width check.
bool isWidthCheck(std::string_view constraint);
// The table and column a width check's name gives; nullopt for any other constraint, and
// for a check whose names were too long for PostgreSQL's to hold.
std::optional<std::pair<std::string, std::string>> widthCheckColumn(std::string_view constraint);

// SQL Server's refusal of text longer than its column.
std::string truncationRefusal(std::string_view table, std::string_view column);

}  // namespace quorvel::sql
