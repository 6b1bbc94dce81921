#pragma once
// A fresh server per test and a client signed on as the first operator.
#include "TestServer.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

class ServerTest : public ::testing::Test {
protected:
    ServerTest() : client(server.address(), server.taskPort()) {
        client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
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

    TestServer server;
    WireClient client;
};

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
