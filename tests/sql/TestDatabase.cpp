/*
 * Runs the same SQL Server text on SQLite or PostgreSQL and returns rows in a form that tests can
 * compare across both. The constructor opens the backend for the chosen dialect, and query
 * translates for that dialect before run collects the rows. scalar and column reshape those rows.
 * seeksIndex reads the backend's plan to tell whether an index is searched by a condition.
 */
#include "TestDatabase.h"

#include "backend/PostgresConnection.h"
#include "backend/PostgresFoundation.h"
#include "backend/SqliteConnection.h"
#include "sql/DateTime.h"
#include "sql/Translator.h"


namespace quorvel::sql::test {

TestDatabase::TestDatabase(Dialect dialect) : dialect_(dialect) {
    if (dialect == Dialect::Sqlite) {
        db_ = std::make_unique<backend::SqliteConnection>(":memory:");
        return;
    }
    // The schema comes first because the connection is opened with its url. The foundation is
    // executed next, before any translated statement runs.
    schema_ = std::make_unique<quorvel::testing::PostgresTestSchema>();
    db_ = std::make_unique<backend::PostgresConnection>(schema_->url());
    db_->exec(backend::postgresFoundation());
    // Plans of a few rows would rather scan: asked whether an index serves, PostgreSQL should say.
    db_->exec("SET enable_seqscan = off");
}

// The connection ends before its schema is dropped.
TestDatabase::~TestDatabase() { db_.reset(); }

// The text is not translated, so callers write it for the dialect in use.
void TestDatabase::execNative(std::string_view text) { db_->exec(std::string(text)); }

std::vector<Row> TestDatabase::query(std::string_view sqlServerText) {
    std::vector<Row> rows;
    // The rows of the last statement remain, as each pass replaces those before.
    for (const std::string& statement : translate(sqlServerText, dialect_).statements) rows = run(statement);
    return rows;
}

std::optional<std::string> TestDatabase::scalar(std::string_view sqlServerText) {
    const std::vector<Row> rows = query(sqlServerText);
    // One NULL passes this check and is returned as an empty optional.
    if (rows.size() != 1 || rows[0].size() != 1)
        throw DatabaseError("expected one value from: " + std::string(sqlServerText));
    return rows[0][0];
}

std::vector<std::string> TestDatabase::column(std::string_view sqlServerText) {
    std::vector<std::string> values;
    for (const Row& row : query(sqlServerText)) values.push_back(row.at(0).value_or("NULL"));
    return values;
}

bool TestDatabase::seeksIndex(std::string_view sqlServerSelect, std::string_view index) {
    const auto statements = translate(sqlServerSelect, dialect_).statements;
    // Only the first statement would be explained, so text that translates to several is refused.
    if (statements.size() != 1) throw DatabaseError("expected one statement from: " + std::string(sqlServerSelect));
    // SQLite: rows of id, parent, notused, detail; PostgreSQL: one line of text each.
    const bool sqlite = dialect_ == Dialect::Sqlite;
    std::string plan;
    for (const Row& step : run((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + statements[0]))
        plan += step.at(sqlite ? 3 : 0).value_or("") + "\n";
    // A seek bounds the index: SQLite names the bounds beside it, PostgreSQL as its condition.
    if (sqlite) return plan.find("INDEX " + std::string(index) + " (") != std::string::npos;
    // PostgreSQL folds unquoted names to lower case, so Log_At appears in its plan as log_at.
    std::string name(index);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A plain index scan is shown as using the index, a bitmap index scan as on it. The condition
    // is required as well, since an index can also be read from end to end.
    return (plan.find("using " + name) != std::string::npos || plan.find("on " + name) != std::string::npos) &&
           plan.find("Index Cond") != std::string::npos;
}

std::vector<Row> TestDatabase::run(const std::string& statement) {
    auto stmt = db_->prepare(statement);
    std::vector<Row> rows;
    while (stmt->step()) {
        Row row;
        for (int i = 0; i < stmt->columnCount(); ++i) {
            // NULL is handled before the type is looked at, so it stays an empty optional for
            // every column type.
            if (stmt->isNull(i)) {
                row.push_back(std::nullopt);
                continue;
            }
            const std::string text(stmt->text(i));
            switch (stmt->columnType(i)) {
            case mw::FT_BOOLEAN:
                // Truth values are written as numbers, so a comparison reads as 1 or 0.
                row.push_back(std::to_string(stmt->integer(i)));
                break;
            case mw::FT_DATETIME: {
                // SQLite gives the text as stored; PostgreSQL's own spelling drops zero fractions.
                const auto parsed = dialect_ == Dialect::Postgres ? parseDateTime(text) : std::nullopt;
                // PostgreSQL's 07:08:09.5 becomes 07:08:09.500 here. Text that does not parse is
                // passed on as it came.
                row.push_back(parsed ? canonicalDateTime(*parsed) : text);
                break;
            }
            default:
                row.push_back(text);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace quorvel::sql::test
