#pragma once

#include "sql/TokenNesting.h"
#include "sql/Tokenizer.h"

#include <span>

namespace quorvel::sql {

// Throws TranslateError if the token at `index` starts a SQL Server construct
// that SQLite would reject or, worse, accept with a different meaning.
void rejectUnsupportedConstruct(std::span<const Token> tokens, const Parentheses& parentheses, size_t index);

}  // namespace quorvel::sql
