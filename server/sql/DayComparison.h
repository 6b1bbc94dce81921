#pragma once
// "datediff(dd, column, getdate()) < 30" asks on which days a column falls. Evaluated
// row by row it parses every row's date; written as a range of the column between two
// local midnights it lets SQLite seek an index on the column instead, with the same rows.
#include "sql/TokenNesting.h"

#include <optional>
#include <span>

namespace quorvel::sql {

struct DayComparison {
    size_t columnBegin = 0;  // the column reference, tokens [columnBegin, columnEnd)
    size_t columnEnd = 0;
    std::optional<int> from;   // the column is at or after local midnight this many days from today
    std::optional<int> until;  // and before local midnight this many days from today
    size_t end = 0;            // the token after the comparison
};

// The comparison that starts at the DATEDIFF at `nameIndex`, when it reads the same as a range:
// the part is days, the first date a column, the second GETDATE(), compared by =, <, <=, > or >=
// with a whole number of days up to ten years, and no operator around it binds tighter.
std::optional<DayComparison> dayComparisonAt(std::span<const Token> tokens, const Parentheses& parentheses,
                                             size_t nameIndex);

}  // namespace quorvel::sql
