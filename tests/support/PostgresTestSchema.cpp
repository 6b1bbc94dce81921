/*
 * Gives each test object its own PostgreSQL schema, created and dropped over short connections,
 * and builds a URL that leads other connections into it.
 */
#include "PostgresTestSchema.h"

#include "backend/PostgresConnection.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace quorvel::testing {

std::string testPostgresUrl() {
    const char* url = std::getenv("QUORVEL_TEST_POSTGRES");
    // A std::string must not be built from a null pointer.
    return url ? url : "";
}

PostgresTestSchema::PostgresTestSchema(std::string url) : base_(std::move(url)) {
    const std::string& base = base_;
    if (base.empty()) throw std::runtime_error("no test PostgreSQL database: QUORVEL_TEST_POSTGRES is not set");
    static std::atomic<int> count{0};
    // Process id and counter keep names apart: process 4711 starts with qv_test_4711_0.
    name_ = "qv_test_" + std::to_string(::getpid()) + "_" + std::to_string(count++);
    // A process id can recur, so a leftover schema of that name goes first.
    backend::PostgresConnection(base).exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE; CREATE SCHEMA " + name_);
    // %3D is an encoded equals sign within the options value.
    url_ = base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + name_ +
           "&application_name=" + name_;
}

PostgresTestSchema::~PostgresTestSchema() {
    try {
        backend::PostgresConnection(base_).exec("DROP SCHEMA " + name_ + " CASCADE");
    } catch (const backend::DatabaseError&) {
        // a leftover schema is harmless in a throwaway database
    }
}

}  // namespace quorvel::testing
