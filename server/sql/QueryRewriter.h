#pragma once

#include "sql/Dialect.h"
#include "sql/Tokenizer.h"

#include <span>
#include <string>

namespace quorvel::sql {

// Rewrites one SELECT/INSERT/UPDATE/DELETE (or other pass-through) statement:
// quoting, N'' literals, TOP -> LIMIT per select scope, and the SQL Server
// functions that the backend spells or behaves differently. Throws TranslateError
// for constructs it cannot carry over faithfully.
std::string rewriteQuery(std::span<const Token> statement, Dialect dialect);

}  // namespace quorvel::sql
