/*
 * Checks parentheses and uses them to divide a token list, either by pairing each '(' with its ')'
 * or by cutting at semicolons. Both walks take one pass and throw on imbalance.
 */
#include "sql/TokenNesting.h"

#include "sql/TranslateError.h"

namespace quorvel::sql {

Parentheses::Parentheses(std::span<const Token> tokens) : closing_(tokens.size()) {
    // Holds the indexes of parentheses still open, innermost last. For "( a ( b ) )" index 2 is
    // paired with 4 first, then 0 with 5.
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isPunctuation('(')) {
            open.push_back(i);
        } else if (tokens[i].isPunctuation(')')) {
            if (open.empty()) throw TranslateError::malformed("unexpected ')'");
            closing_[open.back()] = i;
            open.pop_back();
        }
    }
    if (!open.empty()) throw TranslateError::malformed("missing ')'");
}

std::vector<std::span<const Token>> splitStatements(std::span<const Token> tokens) {
    std::vector<std::span<const Token>> statements;
    size_t start = 0;
    int depth = 0;
    // The next start skips the semicolon itself. For "a ; ; b" the ends 1, 2 and 4 yield [0,1),
    // nothing, and [3,4). The spans refer to the caller's tokens.
    auto finish = [&](size_t end) {
        if (end > start) statements.push_back(tokens.subspan(start, end - start));
        start = end + 1;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isPunctuation('(')) {
            ++depth;
        } else if (tokens[i].isPunctuation(')')) {
            if (--depth < 0) throw TranslateError::malformed("unexpected ')'");
        } else if (tokens[i].isPunctuation(';')) {
            // SQLite would end the statement there, whatever the parentheses say.
            if (depth > 0) throw TranslateError::malformed("';' inside parentheses");
            finish(i);
        }
    }
    if (depth > 0) throw TranslateError::malformed("missing ')'");
    finish(tokens.size());
    return statements;
}

}  // namespace quorvel::sql
