#pragma once

#include <string_view>

namespace quorvel::sql {

// The translated select without its final top-level ORDER BY clause, for counting
// its rows: the order changes which rows there are only where a LIMIT follows it,
// and then, or when there is no such clause, the text comes back whole. Clauses
// inside parentheses (subqueries, OVER) are never touched.
// Throws TranslateError on text the tokenizer refuses.
std::string_view withoutFinalOrderBy(std::string_view select);

}  // namespace quorvel::sql
