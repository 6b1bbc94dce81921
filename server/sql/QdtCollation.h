#pragma once

#include <string_view>

namespace quorvel::sql {

// Comparison for date-time columns: texts that parse as date-times compare as
// instants, so '2024-05-10' equals '2024-05-10 00:00:00.000'. They order before
// any text that does not parse; two such texts compare as compareMssql does.
// A total order. Returns <0, 0 or >0.
//
// SQLite calls a collation only when both sides are text. Declare date-time
// columns with TEXT affinity (e.g. "DATETIME TEXT COLLATE QDT"): a plain
// DATETIME column has NUMERIC affinity and turns '20240510' into an integer.
int compareQdt(std::string_view a, std::string_view b);

}  // namespace quorvel::sql
