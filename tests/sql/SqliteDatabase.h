#pragma once

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sql::test {

// SQLite's own error for a statement, as the server would see it.
class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Row = std::vector<std::optional<std::string>>;

// An in-memory database prepared the way the server prepares its connections.
class SqliteDatabase {
public:
    SqliteDatabase();
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQLite text as is (schema set-up).
    void execSqlite(std::string_view sqliteText);
    // Translates SQL Server text and runs every resulting statement; returns the rows of the last one.
    std::vector<Row> query(std::string_view sqlServerText);
    // The single value of a one-row, one-column query.
    std::optional<std::string> scalar(std::string_view sqlServerText);
    // The first column of every row.
    std::vector<std::string> column(std::string_view sqlServerText);
    // SQLite's plan for the translation of one statement, its steps joined by "; ".
    std::string queryPlan(std::string_view sqlServerText);

private:
    std::vector<Row> run(const std::string& sqliteStatement);

    sqlite3* db_ = nullptr;
};

}  // namespace quorvel::sql::test
