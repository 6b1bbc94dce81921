#include "sql/StatementKind.h"

#include "sql/Tokenizer.h"
#include "sql/TranslateError.h"

namespace quorvel::sql {
namespace {

bool isMainStatementWord(const Token& token) {
    for (std::string_view w : {"select", "insert", "update", "delete", "merge"})
        if (token.isWord(w)) return true;
    return false;
}

}  // namespace

bool isSelectStatement(std::string_view sql) {
    std::vector<Token> tokens;
    try {
        tokens = tokenize(sql);
    } catch (const TranslateError&) {
        return false;  // run as a command, so the server names what is wrong
    }
    size_t i = 0;
    while (i < tokens.size() && tokens[i].isPunctuation('(')) ++i;
    if (i == tokens.size()) return false;
    if (tokens[i].isWord("select")) return true;
    if (!tokens[i].isWord("with")) return false;

    // The common table expressions sit in parentheses; the first statement word
    // outside them is the statement the WITH belongs to.
    int depth = 0;
    for (++i; i < tokens.size(); ++i) {
        if (tokens[i].isPunctuation('('))
            ++depth;
        else if (tokens[i].isPunctuation(')'))
            --depth;
        else if (depth == 0 && isMainStatementWord(tokens[i]))
            return tokens[i].isWord("select");
    }
    return false;
}

}  // namespace quorvel::sql
