#include "sql/TruncateTable.h"

#include "common/SqlQuote.h"
#include "sql/TokenCursor.h"

namespace quorvel::sql {

std::vector<std::string> translateTruncateTable(std::span<const Token> statement, Dialect dialect) {
    TokenCursor cursor(statement, "TRUNCATE TABLE");
    cursor.expectWord("TRUNCATE");
    cursor.expectWord("TABLE");
    const std::string table = cursor.expectName();
    cursor.expectEnd();
    if (dialect == Dialect::Postgres) return {"TRUNCATE TABLE " + quoteName(table, dialect) + " RESTART IDENTITY"};
    // sqlite_sequence keeps the name as created, while SQL Server names match in any case.
    return {"DELETE FROM " + quoteIdentifier(table),
            "DELETE FROM sqlite_sequence WHERE name = " + quoteLiteral(table) + " COLLATE NOCASE"};
}

}  // namespace quorvel::sql
