#pragma once
// A database of either backend, prepared the way the server prepares its connections,
// for the translator's tests: SQLite in memory, or a schema of its own in the test
// PostgreSQL database (QUORVEL_TEST_POSTGRES), dropped at the end.
#include "BothBackends.h"
#include "PostgresTestSchema.h"
#include "backend/BackendConnection.h"
#include "sql/Dialect.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace quorvel::sql::test {

using backend::DatabaseError;
using Row = std::vector<std::optional<std::string>>;

class TestDatabase {
public:
    explicit TestDatabase(Dialect dialect = Dialect::Sqlite);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Dialect dialect() const { return dialect_; }

    // Runs the backend's own text as is (schema set-up).
    void execNative(std::string_view text);
    // Translates SQL Server text and runs every resulting statement; returns the rows of the last one.
    // Booleans read back as 1 and 0; date-times as SQLite stores them, or from PostgreSQL
    // in the canonical form that SQLite stores.
    std::vector<Row> query(std::string_view sqlServerText);
    // The single value of a one-row, one-column query.
    std::optional<std::string> scalar(std::string_view sqlServerText);
    // The first column of every row.
    std::vector<std::string> column(std::string_view sqlServerText);
    // Whether the translation of one select seeks the named index (reads a bounded part of it).
    bool seeksIndex(std::string_view sqlServerSelect, std::string_view index);

private:
    std::vector<Row> run(const std::string& statement);

    Dialect dialect_;
    std::unique_ptr<quorvel::testing::PostgresTestSchema> schema_;  // PostgreSQL's: outlives the connection
    std::unique_ptr<backend::BackendConnection> db_;
};

using quorvel::testing::testPostgresUrl;

inline Dialect dialectOf(Dialect dialect) { return dialect; }
template <class Case>
Dialect dialectOf(const std::tuple<Dialect, Case>& param) {
    return std::get<0>(param);
}

// A suite run on both backends, its parameter the dialect or (dialect, case): a
// PostgreSQL run is skipped, saying why, when no test database is given.
template <class Param = Dialect>
class OnEachBackend : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        const Dialect dialect = dialectOf(this->GetParam());
        if (dialect == Dialect::Postgres && testPostgresUrl().empty())
            GTEST_SKIP() << quorvel::testing::kNoTestPostgres;
        db_ = std::make_unique<TestDatabase>(dialect);
    }
    TestDatabase& db() { return *db_; }

private:
    std::unique_ptr<TestDatabase> db_;
};

using quorvel::testing::backendName;
using quorvel::testing::kBothBackends;

}  // namespace quorvel::sql::test
