#pragma once

#include <string_view>

namespace quorvel::sql {

// SQL Server's case-insensitive comparison of UTF-8 text: letters compare
// without case (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic), trailing
// blanks are ignored ('abc' = 'ABC  '), everything else (Chinese included)
// compares by code point. A total order, so it can back indexes and GROUP BY.
// Returns <0, 0 or >0.
int compareMssql(std::string_view a, std::string_view b);

}  // namespace quorvel::sql
