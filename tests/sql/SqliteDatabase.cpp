/*
 * Gives tests an in-memory SQLite database that is addressed in SQL Server's language. Text passed
 * to query is translated, and each resulting statement goes through run, which prepares it, steps
 * through its rows and finalizes it. scalar and column build on query and reshape its rows, while
 * execSqlite skips translation. Failures reported by SQLite surface as SqliteError.
 */
#include "SqliteDatabase.h"

#include "sql/SqliteFunctions.h"
#include "sql/Translator.h"

namespace quorvel::sql::test {

SqliteDatabase::SqliteDatabase() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) throw SqliteError("cannot open in-memory database");
    // The functions are registered on this one connection, and this must happen before a
    // translated statement uses them.
    registerSqlServerFunctions(db_);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

void SqliteDatabase::execSqlite(std::string_view sqliteText) {
    char* message = nullptr;
    if (sqlite3_exec(db_, std::string(sqliteText).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied first, because SQLite allocated it and it has to be released with
        // sqlite3_free before the throw.
        std::string error = message ? message : "unknown error";
        sqlite3_free(message);
        throw SqliteError(error);
    }
}

std::vector<Row> SqliteDatabase::query(std::string_view sqlServerText) {
    std::vector<Row> rows;
    // Each pass replaces the rows, so those of the last statement remain. An error stops the loop,
    // and statements already run keep their effect unless the text itself opened a transaction.
    for (const std::string& statement : translate(sqlServerText).statements) rows = run(statement);
    return rows;
}

std::optional<std::string> SqliteDatabase::scalar(std::string_view sqlServerText) {
    const std::vector<Row> rows = query(sqlServerText);
    // No row at all is an error too, whereas a single NULL is returned as an empty optional.
    if (rows.size() != 1 || rows[0].size() != 1) {
        throw SqliteError("expected one value from: " + std::string(sqlServerText));
    }
    return rows[0][0];
}

std::vector<std::string> SqliteDatabase::column(std::string_view sqlServerText) {
    std::vector<std::string> values;
    // NULL becomes the word NULL, which a stored text of the same spelling would also give.
    for (const Row& row : query(sqlServerText)) values.push_back(row.at(0).value_or("NULL"));
    return values;
}

std::string SqliteDatabase::queryPlan(std::string_view sqlServerText) {
    const auto statements = translate(sqlServerText).statements;
    if (statements.size() != 1) throw SqliteError("expected one statement from: " + std::string(sqlServerText));
    std::string plan;
    // EXPLAIN QUERY PLAN rows: id, parent, notused, detail.
    for (const Row& step : run("EXPLAIN QUERY PLAN " + statements[0]))
        plan += (plan.empty() ? "" : "; ") + step.at(3).value_or("");
    return plan;
}

std::vector<Row> SqliteDatabase::run(const std::string& sqliteStatement) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sqliteStatement.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        // A failed prepare leaves the statement null, so there is nothing to finalize.
        throw SqliteError(std::string(sqlite3_errmsg(db_)) + " in: " + sqliteStatement);
    }
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            // SQLite returns a null pointer for NULL, which keeps it apart from empty text.
            row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    // The message is copied before finalizing, since later calls on the connection may overwrite
    // it.
    const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) throw SqliteError(error);
    return rows;
}

}  // namespace quorvel::sql::test
