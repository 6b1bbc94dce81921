#pragma once

#include "sql/Tokenizer.h"

#include <span>
#include <vector>

namespace quorvel::sql {

// Where each '(' of a token range closes, found in one pass, so that walking
// nested scopes never scans ahead for a closing parenthesis again.
class Parentheses {
public:
    // Throws TranslateError if a '(' or ')' in `tokens` has no partner.
    explicit Parentheses(std::span<const Token> tokens);

    // Index of the ')' matching the '(' at `open`.
    size_t closing(size_t open) const { return closing_[open]; }

private:
    std::vector<size_t> closing_;  // set only at the index of each '('
};

// Splits at ';', dropping empty statements.
// Throws TranslateError on unbalanced parentheses, so later stages can rely on them, and on ';' inside them.
std::vector<std::span<const Token>> splitStatements(std::span<const Token> tokens);

}  // namespace quorvel::sql
