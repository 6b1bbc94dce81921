/*
 * Turns one tokenized ALTER TABLE statement into the statements that do the same on the given
 * dialect, in the order they must run. One TokenCursor walks the tokens from left to right, and
 * the input is read to its end before the first statement is put together. The type from
 * readTextType serves both dialects: SQLite takes it as the declared type, while for PostgreSQL
 * only its width is cut out.
 */
#include "sql/AlterTable.h"

#include "common/SqlQuote.h"
#include "sql/AsciiCase.h"
#include "sql/ColumnLimits.h"
#include "sql/TokenCursor.h"

#include <algorithm>
#include <cstring>

namespace quorvel::sql {
namespace {

// Digits alone are not enough: "50" passes, while "0" and "00" fail for want of a nonzero digit
// and "1.5" fails on the point.
bool isPositiveInteger(const Token& token) {
    return token.kind == TokenKind::Number &&
           std::all_of(token.text.begin(), token.text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           token.text.find_first_not_of('0') != std::string::npos;
}

// VARCHAR(n) or NVARCHAR(n); MAX has no SQLite spelling and means "no limit", which is what SQLite does anyway.
std::string readTextType(TokenCursor& cursor) {
    // The result is upper case with no spaces, such as "NVARCHAR(50)", or the bare "NVARCHAR" for
    // both no width and MAX. translateAlterTable relies on that exact shape when it cuts the width
    // out.
    const Token& type = cursor.expectToken();
    if (!type.isWord("VARCHAR") && !type.isWord("NVARCHAR")) cursor.fail();
    std::string sqliteType = toUpperAscii(type.text);
    if (cursor.acceptPunctuation('(')) {
        const Token& width = cursor.expectToken();
        if (isPositiveInteger(width)) {
            sqliteType += "(" + std::string(width.text) + ")";
        } else if (!width.isWord("MAX")) {
            cursor.fail();
        }
        cursor.expectPunctuation(')');
    }
    return sqliteType;
}

}  // namespace

std::vector<std::string> translateAlterTable(std::span<const Token> statement, Dialect dialect) {
    TokenCursor cursor(statement, "ALTER TABLE");
    cursor.expectWord("ALTER");
    cursor.expectWord("TABLE");
    const std::string table = cursor.expectName();
    const std::string alter = "ALTER TABLE " + quoteName(table, dialect);
    const bool limited = dialect == Dialect::Sqlite;
    if (cursor.acceptWord("ADD")) {
        cursor.acceptWord("COLUMN");
        const std::string column = cursor.expectName();
        const std::string type = readTextType(cursor);
        cursor.acceptWord("NULL");
        // Anything left over, such as NOT NULL or a DEFAULT, is refused here instead of being
        // dropped silently.
        cursor.expectEnd();
        if (!limited) {
            // The server's text domain of that width, which holds the column to it.
            const size_t open = type.find('(');
            // For "VARCHAR(50)" open is 7 and the size 11, so two characters from index 8 give
            // "50" and the domain qv_text_50. Without a parenthesis the domain is plain qv_text.
            const std::string domain =
                open == std::string::npos ? "qv_text" : "qv_text_" + type.substr(open + 1, type.size() - open - 2);
            std::vector<std::string> statements;
            // The domain must exist before ADD COLUMN names it, so this call goes first in the
            // list.
            if (open != std::string::npos)
                statements.push_back("SELECT qv_ensure_text_domain(" + domain.substr(std::strlen("qv_text_")) + ")");
            statements.push_back(
                alter + " ADD COLUMN " + quoteName(column, dialect) + " " + domain +
                (open == std::string::npos
                     ? ""
                     : " " + postgresWidthCheck(table, column, domain.substr(std::strlen("qv_text_")))));
            // The name as declared, which results carry (see the server's schema).
            statements.push_back("COMMENT ON COLUMN " + quoteName(table, dialect) + "." + quoteName(column, dialect) +
                                 " IS " + quoteLiteral(column));
            return statements;
        }
        std::vector<std::string> statements = {alter + " ADD COLUMN " + quoteName(column, dialect) + " " + type +
                                               " COLLATE MSSQL"};
        for (std::string& limit : columnLimitTriggers(table, column, type)) statements.push_back(std::move(limit));
        return statements;
    }
    cursor.expectWord("DROP");
    cursor.expectWord("COLUMN");
    const std::string column = cursor.expectName();
    cursor.expectEnd();
    // The triggers go first because SQLite refuses to drop a column that a trigger still uses.
    // PostgreSQL removes a column's own check and comment along with it, so there the list starts
    // empty.
    std::vector<std::string> statements = limited ? dropColumnLimitTriggers(table, column) : std::vector<std::string>{};
    statements.push_back(alter + " DROP COLUMN " + quoteName(column, dialect));
    return statements;
}

}  // namespace quorvel::sql
