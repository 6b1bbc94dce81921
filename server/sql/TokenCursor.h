#pragma once

#include "sql/Tokenizer.h"

#include <span>
#include <string>
#include <string_view>

namespace quorvel::sql {

// Reads a statement of fixed shape (TRUNCATE, ALTER TABLE) token by token.
// Every expect* failure throws TranslateError naming `construct_`, the statement form being read.
class TokenCursor {
public:
    TokenCursor(std::span<const Token> tokens, std::string construct);

    bool atEnd() const { return pos_ >= tokens_.size(); }
    // Consumes the next token if it is the bare word `word`.
    bool acceptWord(std::string_view word);
    bool acceptPunctuation(char c);
    void expectWord(std::string_view word);
    void expectPunctuation(char c);
    // A bare or quoted name; returns it without quoting.
    std::string expectName();
    const Token& expectToken();
    void expectEnd();

    [[noreturn]] void fail() const;

private:
    std::span<const Token> tokens_;
    std::string construct_;
    size_t pos_ = 0;
};

}  // namespace quorvel::sql
