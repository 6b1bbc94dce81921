/*
 * Compiles one SQLite statement when constructed, then binds, steps and reads it through the
 * sqlite3 C interface. Each step() moves to the next row, and the column readers look at that row
 * directly, without a copy of their own. A column's type comes from its declaration where there is
 * one, otherwise from the value in the current row, so for expressions it can change from row to
 * row.
 */
#include "backend/SqliteStatement.h"

#include "backend/BackendConnection.h"
#include "sql/DateTime.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace quorvel::backend {
namespace {

// A null pointer, which SQLite gives for the declared type of an expression, becomes an empty
// string.
std::string upper(const char* text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Expects upper case and takes the first match, so the order matters: BIGINT contains INT and must
// be tested before it. BIT has to match whole, while VARCHAR(50) and DECIMAL(10,2) are recognised
// by a part of the name. A declaration that matches nothing counts as text.
mw::FieldType typeFromDeclaration(const std::string& decl) {
    if (decl.find("DATE") != std::string::npos || decl.find("TIME") != std::string::npos) return mw::FT_DATETIME;
    if (decl == "BIT") return mw::FT_BOOLEAN;
    if (decl.find("BIGINT") != std::string::npos) return mw::FT_INT64;
    if (decl.find("INT") != std::string::npos) return mw::FT_INTEGER;
    if (decl.find("CHAR") != std::string::npos || decl.find("TEXT") != std::string::npos) return mw::FT_STRING;
    if (decl.find("BLOB") != std::string::npos || decl.find("IMAGE") != std::string::npos ||
        decl.find("BINARY") != std::string::npos)
        return mw::FT_BLOB;
    if (decl.find("REAL") != std::string::npos || decl.find("FLOA") != std::string::npos ||
        decl.find("DOUB") != std::string::npos || decl.find("DEC") != std::string::npos ||
        decl.find("NUM") != std::string::npos || decl.find("MONEY") != std::string::npos)
        return mw::FT_FLOAT;
    return mw::FT_STRING;
}

// Only the exact stored form counts, so ordinary texts that merely look like dates stay texts.
bool isCanonicalDateTime(std::string_view text) {
    // The length check spares most texts the parse. Formatting the parsed value again and
    // comparing it then rejects spellings that parse but are not the stored form.
    if (text.size() != 23) return false;
    const auto parsed = sql::parseDateTime(text);
    return parsed && sql::canonicalDateTime(*parsed) == text;
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& text) : db_(db) {
    // Only the first statement in the text is compiled. On an error SQLite leaves stmt_ null, so
    // there is nothing to finalize before throwing.
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(db));
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }
void SqliteStatement::bindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
void SqliteStatement::bindReal(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void SqliteStatement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's view may end before
    // the statement runs.
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// Date-times are kept as their canonical text.
void SqliteStatement::bindDateTime(int index, std::string_view canonical) { bindText(index, canonical); }

void SqliteStatement::bindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
        // SQLite keeps the count of the connection's last insert, update or delete, so a read that
        // took it would report another statement's changes.
        if (writes()) changes_ = sqlite3_changes64(db_);
        return false;
    }
    throw DatabaseError(sqlite3_errmsg(db_));
}

std::string SqliteStatement::columnName(int column) const { return sqlite3_column_name(stmt_, column); }

// An expression column has no declared type: its value decides. Date functions
// hand back canonical date-time text, which is read back as a date-time.
mw::FieldType SqliteStatement::columnType(int column) const {
    const std::string decl = upper(sqlite3_column_decltype(stmt_, column));
    if (!decl.empty()) return typeFromDeclaration(decl);
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt_, column);
        // 2147483647 is still FT_INTEGER, 2147483648 is FT_INT64.
        return v >= INT32_MIN && v <= INT32_MAX ? mw::FT_INTEGER : mw::FT_INT64;
    }
    case SQLITE_FLOAT:
        return mw::FT_FLOAT;
    case SQLITE_BLOB:
        return mw::FT_BLOB;
    case SQLITE_TEXT:
        return isCanonicalDateTime(text(column)) ? mw::FT_DATETIME : mw::FT_STRING;
    // NULL in an expression column ends here and is reported as text.
    default:
        return mw::FT_STRING;
    }
}

int SqliteStatement::columnSize(int column) const {
    const char* decl = sqlite3_column_decltype(stmt_, column);
    // VARCHAR(50) gives 50 and DECIMAL(10,2) gives 10; a declaration without a bracket, or with a
    // word inside it, gives 0.
    const char* open = decl ? std::strchr(decl, '(') : nullptr;
    return open ? std::atoi(open + 1) : 0;
}

std::string_view SqliteStatement::text(int column) const {
    const int type = sqlite3_column_type(stmt_, column);
    // A blob is read as it is, other values as text. The length must be asked after this, because
    // converting a number to text is what sets it.
    const auto* p = type == SQLITE_BLOB ? static_cast<const char*>(sqlite3_column_blob(stmt_, column))
                                        : reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // NULL gives an empty view. The memory is SQLite's and lasts at most until the next step or
    // the statement's end.
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view{};
}

}  // namespace quorvel::backend
