#pragma once
// What the benchmarks share: failing loudly, percentiles, the large sign-in log they
// measure over, and the paging procedure's work done straight on SQLite.
#include "PostgresTestSchema.h"
#include "TestServer.h"
#include "core/Connection.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::bench {

// The server a benchmark measures and a direct connection to its data: on SQLite, or,
// when the arguments begin with --postgres URL (taken off them), in a schema of its own
// in that PostgreSQL database.
class BenchDatabase {
public:
    BenchDatabase(int& argc, char**& argv);
    bool onPostgres() const { return schema_ != nullptr; }
    testing::TestServer& server() { return *server_; }
    // A connection of its own, straight to the database: the baseline.
    std::unique_ptr<server::Connection> direct();

private:
    std::unique_ptr<testing::PostgresTestSchema> schema_;
    std::unique_ptr<testing::TestServer> server_;
};

struct Figures {
    double p50, p99;
};

Figures summarise(std::vector<double> ms);

// Ends the benchmark with `what` unless ok: figures of a failed run would mislead.
void check(bool ok, const std::string& what);

// Members C0000001… spread over branches "00"–"04", and sign-ins spread over them, over
// three meetings, both sign-in ways and 3,000 a day from 2024-01-01; then the statistics
// the query planner uses.
void populateSignIns(server::Connection& db, int members, int signIns);

// A select's count and one of its pages straight on the database, as the paging procedure reads them.
void directPage(server::Connection& db, const std::string& sqlServerSelect, int page, int pageSize);

}  // namespace quorvel::bench
