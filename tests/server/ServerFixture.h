#pragma once
// A fresh server per test and a client signed on as the first operator; on SQLite,
// or, for a suite parametrised by the dialect, on each backend (PostgreSQL in a schema
// of its own in the test database).
#include "BothBackends.h"
#include "PostgresTestSchema.h"
#include "TestServer.h"
#include "WireClient.h"
#include "sql/Dialect.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

inline sql::Dialect dialectOf(sql::Dialect dialect) { return dialect; }

template <class Base = ::testing::Test>
class ServerTestOn : public Base {
protected:
    ServerTestOn()
        : schema(onPostgres() && !testPostgresUrl().empty() ? std::make_unique<PostgresTestSchema>() : nullptr),
          server([this](server::ServerOptions& options) {
              if (schema) options.databaseUrl = schema->url();
          }),
          client(server.address(), server.taskPort()) {
        client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    }

    void SetUp() override {
        if (onPostgres() && !schema)
            GTEST_SKIP() << kNoTestPostgres;
    }

    // A suite's parameter names its backend where dialectOf(parameter) does.
    bool onPostgres() const {
        if constexpr (requires(const Base& b) { dialectOf(b.GetParam()); })
            return dialectOf(this->GetParam()) == sql::Dialect::Postgres;
        else
            return false;
    }

    // Another desk signed on as the same operator.
    std::unique_ptr<WireClient> secondDesk() {
        auto desk = std::make_unique<WireClient>(server.address(), server.taskPort());
        desk->signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
        return desk;
    }

    void run(const std::string& sql) {
        const auto reply = client.execute(sql);
        ASSERT_EQ(reply.error().code(), 0) << sql << ": " << reply.error().text();
    }

    std::unique_ptr<PostgresTestSchema> schema;  // outlives the server
    TestServer server;
    WireClient client;
};

using ServerTest = ServerTestOn<>;
using ServerTestOnEachBackend = ServerTestOn<::testing::TestWithParam<sql::Dialect>>;

// All values of column col, as text.
inline std::vector<std::string> column(const mw::Dataset& ds, int col = 0) {
    std::vector<std::string> values;
    for (const auto& row : ds.rows()) values.push_back(WireClient::text(row.values(col)));
    return values;
}

inline std::vector<std::string> column(const mw::DatasetReply& reply, int col = 0) {
    EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
    return column(reply.dataset(), col);
}

}  // namespace quorvel::testing
