/*
 * Skips leading whitespace and comments, then compares the next six characters with select,
 * ignoring case.
 */
#include "StatementKind.h"

bool IsSelectStatement(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest, leaving no word and the answer false.
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    constexpr qsizetype kLength = 6;
    if (sql.mid(i, kLength).compare(QLatin1String("select"), Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = i + kLength;
    // The word must end here: select* counts, selected and select_1 do not.
    return after >= n || !(sql[after].isLetterOrNumber() || sql[after] == QLatin1Char('_'));
}
