#pragma once

#include "sql/Tokenizer.h"

#include <span>
#include <string>

namespace quorvel::sql {

// Only the custom-column forms the desk uses:
//   ALTER TABLE t ADD [COLUMN] c VARCHAR|NVARCHAR[(n|MAX)] [NULL]
//   ALTER TABLE t DROP COLUMN c
// New text columns get the MSSQL collation like every other text column.
// Anything else throws TranslateError.
std::string translateAlterTable(std::span<const Token> statement);

}  // namespace quorvel::sql
