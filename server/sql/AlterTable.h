#pragma once

#include "sql/Dialect.h"
#include "sql/Tokenizer.h"

#include <span>
#include <string>
#include <vector>

namespace quorvel::sql {

// Only the custom-column forms the desk uses:
//   ALTER TABLE t ADD [COLUMN] c VARCHAR|NVARCHAR[(n|MAX)] [NULL]
//   ALTER TABLE t DROP COLUMN c
// New text columns compare like every other text column and are held to their width:
// on SQLite by the MSSQL collation and limit triggers (ColumnLimits.h), which a dropped
// column loses first; on PostgreSQL by the server's text domains. Anything else
// throws TranslateError.
std::vector<std::string> translateAlterTable(std::span<const Token> statement, Dialect dialect);

}  // namespace quorvel::sql
