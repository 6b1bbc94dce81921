#pragma once
// Suites of desks racing each other, run with one SQLite server, one PostgreSQL server,
// and two PostgreSQL servers sharing one database (desk d at server d modulo the count).
#include "BothBackends.h"
#include "PostgresTestSchema.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct ServerSetup {
    const char* name;
    bool postgres;
    int count;
};

inline const auto kServerSetups =
    ::testing::Values(ServerSetup{"OneSqliteServer", false, 1}, ServerSetup{"OnePostgresServer", true, 1},
                      ServerSetup{"TwoPostgresServers", true, 2});

inline std::string serverSetupName(const ::testing::TestParamInfo<ServerSetup>& info) { return info.param.name; }

class ServersOfOneDatabase : public ::testing::TestWithParam<ServerSetup> {
protected:
    void SetUp() override {
        if (GetParam().postgres) {
            if (quorvel::testing::testPostgresUrl().empty())
                GTEST_SKIP() << quorvel::testing::kNoTestPostgres;
            schema_ = std::make_unique<quorvel::testing::PostgresTestSchema>();
        }
        for (int s = 0; s < GetParam().count; ++s)
            servers_.push_back(std::make_unique<quorvel::testing::TestServer>([&](auto& options) {
                if (schema_) options.databaseUrl = schema_->url();
            }));
    }

    // The server desk number `desk` works at.
    quorvel::testing::TestServer& server(int desk = 0) { return *servers_[static_cast<size_t>(desk) % servers_.size()]; }
    int serverCount() const { return static_cast<int>(servers_.size()); }

private:
    std::unique_ptr<quorvel::testing::PostgresTestSchema> schema_;  // outlives the servers
    std::vector<std::unique_ptr<quorvel::testing::TestServer>> servers_;
};
