/*
 * Wraps one prepared SQLite statement behind the BackendStatement interface. A caller binds
 * parameters, calls step(), and then reads columns of the current row straight from the
 * sqlite3_stmt handle that the methods share.
 */
#pragma once
#include "backend/BackendStatement.h"

#include <sqlite3.h>

namespace quorvel::backend {

class SqliteStatement : public BackendStatement {
public:
    SqliteStatement(sqlite3* db, const std::string& text);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindNull(int index) override;
    void bindInt(int index, int64_t value) override;
    void bindReal(int index, double value) override;
    void bindText(int index, std::string_view value) override;
    void bindDateTime(int index, std::string_view canonical) override;
    void bindBlob(int index, std::string_view bytes) override;

    bool step() override;

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    std::string columnName(int column) const override;
    mw::FieldType columnType(int column) const override;
    int columnSize(int column) const override;

    // Ask this before integer() or real(): once SQLite has converted a column, its reported type
    // is undefined.
    bool isNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // Reads a NULL column as 0, so isNull() is what tells it from a stored zero.
    int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    std::string_view text(int column) const override;

    // SQLite counts a plain BEGIN or COMMIT as read-only, so writes() is false for them.
    bool writes() const override { return !sqlite3_stmt_readonly(stmt_); }
    int64_t changes() const override { return changes_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int64_t changes_ = 0;
};

}  // namespace quorvel::backend
