/*
 * Cuts a query before its last ORDER BY outside parentheses, found by counting depth over the
 * tokens.
 */
#include "sql/FinalOrderBy.h"

#include "sql/Tokenizer.h"

namespace quorvel::sql {

std::string_view withoutFinalOrderBy(std::string_view select) {
    const std::vector<Token> tokens = tokenize(select);
    int depth = 0;
    const Token* orderBy = nullptr;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.isPunctuation('(')) ++depth;
        if (t.isPunctuation(')')) --depth;
        if (depth != 0) continue;
        if (t.isWord("order") && i + 1 < tokens.size() && tokens[i + 1].isWord("by")) orderBy = &t;
        // A limit after the order picks rows by it: keep the whole text.
        if (orderBy && (t.isWord("limit") || t.isWord("offset"))) return select;
    }
    if (!orderBy) return select;
    // Token texts point into the given select, so the pointer difference is the offset of the cut.
    // The result is a view of the caller's text.
    return select.substr(0, size_t(orderBy->text.data() - select.data()));
}

}  // namespace quorvel::sql
