#include "sql/QdtCollation.h"

#include "sql/DateTime.h"
#include "sql/MssqlCollation.h"

namespace quorvel::sql {

int compareQdt(std::string_view a, std::string_view b) {
    const auto x = parseDateTime(a);
    const auto y = parseDateTime(b);
    if (x && y) return *x < *y ? -1 : *y < *x ? 1 : 0;
    // Keeping parsed and unparsed values in separate bands keeps the order transitive.
    if (x || y) return x ? -1 : 1;
    return compareMssql(a, b);
}

}  // namespace quorvel::sql
