/*
 * Builds the SQL text that holds a column to its declared type, and runs none of it. For SQLite
 * the type is upper-cased, its leading letters pick an integer range or a width, and that becomes
 * a pair of triggers; for PostgreSQL a width becomes a named check constraint. Creating and
 * dropping triggers meet only through the trigger name, and building and recognising a check only
 * through its name prefix, so the two sides must change together.
 */
#include "sql/ColumnLimits.h"

#include "common/SqlQuote.h"
#include "sql/AsciiCase.h"
#include "sql/Dialect.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>

namespace quorvel::sql {
namespace {

// Both bounds are allowed values, since they end up in a NOT BETWEEN: tinyint takes 0 and 255 and
// refuses 256.
struct IntegerType {
    std::string_view name;  // as SQL Server spells it in its message
    int64_t low, high;
};

constexpr IntegerType kIntegerTypes[] = {
    {"int", INT32_MIN, INT32_MAX},
    {"smallint", INT16_MIN, INT16_MAX},
    {"tinyint", 0, UINT8_MAX},
    {"bigint", INT64_MIN, INT64_MAX},
};

// INTEGER is matched as written, so the caller must pass upper case. It maps to INT because the
// refusal message prints the table's spelling.
std::optional<IntegerType> integerType(std::string_view base) {
    if (base == "INTEGER") base = "INT";
    for (const IntegerType& type : kIntegerTypes)
        if (equalsIgnoreCase(type.name, base)) return type;
    return std::nullopt;
}

bool isWidthType(std::string_view base) {
    return base == "VARCHAR" || base == "NVARCHAR" || base == "CHAR" || base == "NCHAR";
}

std::string triggerName(std::string_view table, std::string_view column, std::string_view event) {
    return quoteIdentifier("qv_limit " + std::string(table) + "." + std::string(column) + " " + std::string(event));
}

// The insert and the update trigger refusing NEW values for which `refused` holds.
std::vector<std::string> triggers(std::string_view table, std::string_view column, const std::string& refused,
                                  const std::string& message) {
    // NULL makes neither kind of condition true, so it passes both triggers. The message has
    // single quotes around its names, so it needs quoteLiteral.
    const std::string body = " WHEN " + refused + " BEGIN SELECT RAISE(ABORT, " + quoteLiteral(message) + "); END";
    const std::string on = " ON " + quoteIdentifier(table);
    return {"CREATE TRIGGER IF NOT EXISTS " + triggerName(table, column, "insert") + " BEFORE INSERT" + on + body,
            "CREATE TRIGGER IF NOT EXISTS " + triggerName(table, column, "update") + " BEFORE UPDATE OF " +
                quoteIdentifier(column) + on + body};
}

std::string where(std::string_view table, std::string_view column) {
    return "table '" + std::string(table) + "', column '" + std::string(column) + "'";
}

}  // namespace

std::vector<std::string> columnLimitTriggers(std::string_view table, std::string_view column,
                                             std::string_view declaredType) {
    const std::string type = toUpperAscii(declaredType);
    // NVARCHAR(50) gives baseEnd 8 and the base NVARCHAR. A type of letters alone gives npos, and
    // substr then takes the whole text.
    const size_t baseEnd = type.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const std::string base = type.substr(0, baseEnd);
    const std::string value = "NEW." + quoteIdentifier(column);

    if (const auto integer = integerType(base)) {
        // Text that is no number stays text under integer affinity; only numbers are held to the range.
        return triggers(table, column,
                        "typeof(" + value + ") IN ('integer', 'real') AND " + value + " NOT BETWEEN " +
                            std::to_string(integer->low) + " AND " + std::to_string(integer->high),
                        "Arithmetic overflow error converting expression to data type " + std::string(integer->name) +
                            ". The " + where(table, column) + ".");
    }
    if (isWidthType(base) && baseEnd != std::string::npos) {
        const size_t open = type.find_first_not_of(' ', baseEnd);
        if (open != std::string::npos && type[open] == '(') {
            // The parse stops at the closing parenthesis. MAX has no digits and reads as 0, so
            // VARCHAR(MAX) gets no trigger.
            const long width = std::strtol(type.c_str() + open + 1, nullptr, 10);
            if (width > 0)
                return triggers(table, column, "length(" + value + ") > " + std::to_string(width),
                                truncationRefusal(table, column));
        }
    }
    return {};
}

// IF EXISTS lets these run for a column that never had a limit.
std::vector<std::string> dropColumnLimitTriggers(std::string_view table, std::string_view column) {
    return {"DROP TRIGGER IF EXISTS " + triggerName(table, column, "insert"),
            "DROP TRIGGER IF EXISTS " + triggerName(table, column, "update")};
}

std::string truncationRefusal(std::string_view table, std::string_view column) {
    return "String or binary data would be truncated in " + where(table, column) + ".";
}

namespace {
// Named "qv_width:<table>.<column>", or "qv_width#<hash>" where that would be too long.
constexpr std::string_view kWidthChecks = "qv_width";
// The colon sets the readable form apart: a hashed name starts with kWidthChecks but not with
// this.
constexpr std::string_view kWidthCheck = "qv_width:";
constexpr size_t kLongestPostgresName = 63;  // bytes
}  // namespace

// The prefix takes 9 of the 63 bytes, so table, dot and column may fill 54 before the hash
// replaces them. The constraint name keeps the declared case, while the column inside the check is
// folded by quoteName.
std::string postgresWidthCheck(std::string_view table, std::string_view column, std::string_view width) {
    std::string name = std::string(kWidthCheck) + std::string(table) + "." + std::string(column);
    // PostgreSQL would cut a longer name: two such columns could then share it.
    if (name.size() > kLongestPostgresName)
        name = std::string(kWidthChecks) + "#" + std::to_string(std::hash<std::string>{}(name));
    return "CONSTRAINT " + quoteIdentifier(name) + " CHECK (char_length(" + quoteName(column, Dialect::Postgres) +
           ") <= " + std::string(width) + ")";
}

bool isWidthCheck(std::string_view constraint) { return constraint.starts_with(kWidthChecks); }

// Splits at the first dot after the prefix: "qv_width:orders.note" gives orders and note.
std::optional<std::pair<std::string, std::string>> widthCheckColumn(std::string_view constraint) {
    if (!constraint.starts_with(kWidthCheck)) return std::nullopt;
    constraint.remove_prefix(kWidthCheck.size());
    const size_t dot = constraint.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::pair{std::string(constraint.substr(0, dot)), std::string(constraint.substr(dot + 1))};
}

}  // namespace quorvel::sql
