#pragma once
// A schema of its own in the test PostgreSQL database (QUORVEL_TEST_POSTGRES, which the
// test command sets to a throwaway cluster), dropped with everything in it at the end.
#include <string>

namespace quorvel::testing {

// The URL of the test PostgreSQL database; empty when none is given.
std::string testPostgresUrl();

class PostgresTestSchema {
public:
    // Throws std::runtime_error when no test database is given or it cannot be reached.
    PostgresTestSchema();
    ~PostgresTestSchema();
    PostgresTestSchema(const PostgresTestSchema&) = delete;
    PostgresTestSchema& operator=(const PostgresTestSchema&) = delete;

    // The test database's URL with this schema first on every connection's search path.
    const std::string& url() const { return url_; }

private:
    std::string name_;
    std::string url_;
};

}  // namespace quorvel::testing
