#pragma once

#include "sql/Tokenizer.h"

#include <span>
#include <string>
#include <vector>

namespace quorvel::sql {

// TRUNCATE TABLE x -> delete every row, then forget the AUTOINCREMENT high-water
// mark so the identity restarts at 1 as it does on SQL Server.
std::vector<std::string> translateTruncateTable(std::span<const Token> statement);

}  // namespace quorvel::sql
