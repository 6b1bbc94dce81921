#pragma once

#include <string>
#include <string_view>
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

}  // namespace quorvel::sql
