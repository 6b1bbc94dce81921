#pragma once
// Suites parametrised by the backend they run on: SQLite, and PostgreSQL in the test
// database when one is given (see PostgresTestSchema.h).
#include "sql/Dialect.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::testing {

inline const auto kBothBackends = ::testing::Values(sql::Dialect::Sqlite, sql::Dialect::Postgres);

inline std::string backendName(const ::testing::TestParamInfo<sql::Dialect>& info) {
    return info.param == sql::Dialect::Sqlite ? "Sqlite" : "Postgres";
}

// Why a PostgreSQL case is skipped.
inline constexpr const char* kNoTestPostgres =
    "no test PostgreSQL database: set QUORVEL_TEST_POSTGRES (scripts/test.sh does)";

}  // namespace quorvel::testing
