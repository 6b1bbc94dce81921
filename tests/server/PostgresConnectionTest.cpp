// What only PostgreSQL's connections go through: a database server that drops them.
#include "ServerFixture.h"

#include "backend/PostgresConnection.h"

namespace quorvel::testing {
namespace {

class PostgresConnections : public ServerTestOnEachBackend {};
INSTANTIATE_TEST_SUITE_P(Backends, PostgresConnections, ::testing::Values(sql::Dialect::Postgres), backendName);

TEST_P(PostgresConnections, LostConnectionsAreReplacedWhileTheSessionGoesOn) {
    ASSERT_EQ(client.scalar("select count(*) from Operator"), "1");
    // Every connection of this server ends, as when the database server restarts.
    backend::PostgresConnection(testPostgresUrl())
        .exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + schema->name() +
              "'");
    // A call on a lost connection fails with an error; the connection is not kept, so
    // once the pool's lost ones are gone the calls go through again.
    int failed = 0;
    mw::DatasetReply reply;
    for (int call = 0; call < 20; ++call) {
        reply = client.read("select count(*) from Operator");
        if (reply.error().code() == 0) break;
        ++failed;
    }
    EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
    EXPECT_GE(failed, 1);
    EXPECT_EQ(client.scalar("select count(*) from Operator"), "1");
}

}  // namespace
}  // namespace quorvel::testing
