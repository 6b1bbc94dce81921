#pragma once
// A prepared SQLite statement: binding wire values, stepping, reading rows as wire values.
#include "middleware.pb.h"

#include <sqlite3.h>

#include <string>

namespace quorvel::server {

class ReplySize;

class Statement {
public:
    Statement(sqlite3* db, const std::string& sqliteText);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const mw::Value& value, mw::FieldType type);
    void bindText(int index, const std::string& text);
    void bindInt(int index, int64_t value);

    // Steps once; true while a row is available.
    bool step();
    int columnCount() const { return sqlite3_column_count(stmt_); }

    // The fields of the result: names as selected, types from the declared
    // column types where there are any, else from the values of the current row.
    void describe(mw::Dataset& into) const;
    // Appends the current row to into, converted to the types of header's fields.
    void readRow(const mw::Dataset& header, mw::Dataset& into) const;

    // Steps through every row, counting each against size; the fields describe the
    // result even when there is none.
    mw::Dataset readAll(ReplySize& size);

    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace quorvel::server
