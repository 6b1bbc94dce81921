#pragma once

#include "sql/Tokenizer.h"

#include <span>
#include <vector>

namespace quorvel::sql {

// Index of the ')' matching the '(' at `open`. Throws TranslateError if it is missing.
size_t closingParen(std::span<const Token> tokens, size_t open);

// Splits at ';' outside parentheses, dropping empty statements.
// Throws TranslateError on unbalanced parentheses, so later stages can rely on them.
std::vector<std::span<const Token>> splitStatements(std::span<const Token> tokens);

}  // namespace quorvel::sql
