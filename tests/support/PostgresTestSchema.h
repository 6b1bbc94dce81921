#pragma once
// A schema of its own in the test PostgreSQL database (QUORVEL_TEST_POSTGRES, which the
// test command sets to a throwaway cluster), dropped with everything in it at the end.
#include <string>

namespace quorvel::testing {

// The URL of the test PostgreSQL database; empty when none is given.
std::string testPostgresUrl();

class PostgresTestSchema {
public:
    // In the database at `url`, by default the test database. Throws std::runtime_error
    // when no database is given, and backend::DatabaseError when it cannot be reached.
    explicit PostgresTestSchema(std::string url = testPostgresUrl());
    ~PostgresTestSchema();
    PostgresTestSchema(const PostgresTestSchema&) = delete;
    PostgresTestSchema& operator=(const PostgresTestSchema&) = delete;

    // The schema's name, which is also the application name of every connection made with url().
    const std::string& name() const { return name_; }
    // The test database's URL with this schema first on every connection's search path.
    const std::string& url() const { return url_; }

private:
    std::string base_;
    std::string name_;
    std::string url_;
};

}  // namespace quorvel::testing
