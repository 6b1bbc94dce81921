/*
 * Quotes names, lower-casing only their ASCII letters first for PostgreSQL, so other UTF-8 bytes
 * stay as they are.
 */
#include "sql/Dialect.h"

#include "common/SqlQuote.h"
#include "sql/AsciiCase.h"

namespace quorvel::sql {

std::string quoteName(std::string_view name, Dialect dialect) {
    if (dialect == Dialect::Sqlite) return quoteIdentifier(name);
    std::string folded(name);
    for (char& c : folded) c = toLowerAscii(c);
    return quoteIdentifier(folded);
}

}  // namespace quorvel::sql
