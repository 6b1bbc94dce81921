#pragma once

#include "sql/Dialect.h"
#include "sql/Tokenizer.h"

#include <span>
#include <string>
#include <vector>

namespace quorvel::sql {

// TRUNCATE TABLE x -> delete every row, then forget the AUTOINCREMENT high-water
// mark so the identity restarts at 1 as it does on SQL Server (PostgreSQL: its own
// TRUNCATE, restarting the identity).
std::vector<std::string> translateTruncateTable(std::span<const Token> statement, Dialect dialect);

}  // namespace quorvel::sql
