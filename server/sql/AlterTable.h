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
// New text columns get the MSSQL collation like every other text column, and the
// limit of their width (ColumnLimits.h on SQLite; PostgreSQL holds it itself); a
// dropped column loses its limit first. Anything else throws TranslateError.
std::vector<std::string> translateAlterTable(std::span<const Token> statement, Dialect dialect);

}  // namespace quorvel::sql
