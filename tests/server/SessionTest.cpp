#include "ServerFixture.h"

#include <grpcpp/grpcpp.h>

namespace quorvel::testing {
namespace {

TEST(SignOn, OutcomesAreDistinct) {
    TestServer server;
    WireClient client(server.address(), server.taskPort());
    struct Case {
        const char* account;
        const char* password;
        std::string key;
        mw::ConnectOutcome expected;
    };
    const Case cases[] = {
        {"zq001", "test-pass", server.transferKey(), mw::CONNECTED},
        {"ZQ001", "test-pass", server.transferKey(), mw::CONNECTED},  // accounts compare without case
        {"zq001", "Test-pass", server.transferKey(), mw::WRONG_PASSWORD},
        {"zq001", "", server.transferKey(), mw::WRONG_PASSWORD},
        {"nobody", "test-pass", server.transferKey(), mw::UNKNOWN_ACCOUNT},
        {"zq001", "test-pass", "not-the-key", mw::WRONG_KEY},
        {"zq001", "test-pass", "", mw::WRONG_KEY},
    };
    for (const auto& c : cases) {
        const auto reply = client.connect(c.account, c.password, c.key);
        EXPECT_EQ(reply.outcome(), c.expected) << c.account << "/" << c.password << "/" << c.key;
        EXPECT_EQ(reply.session().empty(), c.expected != mw::CONNECTED);
    }
}

TEST(SignOn, OperatorWithoutAccountOrRowIsUnknown) {
    TestServer server;
    WireClient admin(server.address(), server.taskPort());
    admin.signOn("zq001", "test-pass", server.transferKey());
    // A row without a middleware account, and an account without a row.
    ASSERT_EQ(admin.execute("insert into Operator(OperatorId,OperatorPassword,RoleId) values('ghost','','01')")
                  .error()
                  .code(),
              0);
    ASSERT_EQ(admin.execute("insert into qv_account(id,name) values('shade','x')").error().code(), 0);
    EXPECT_EQ(admin.connect("ghost", "", server.transferKey()).outcome(), mw::UNKNOWN_ACCOUNT);
    EXPECT_EQ(admin.connect("shade", "", server.transferKey()).outcome(), mw::UNKNOWN_ACCOUNT);
}

TEST(SignOn, CallsWithoutLiveSessionAreRefused) {
    TestServer server;
    WireClient client(server.address(), server.taskPort());
    for (const std::string token : {"", "0123456789abcdef0123456789abcdef"}) {
        client.setSession(token);
        EXPECT_EQ(client.read("select count(*) from Operator").error().code(), mw::NO_SESSION);
        EXPECT_EQ(client.execute("delete from Operator").error().code(), mw::NO_SESSION);
    }
    client.signOn("zq001", "test-pass", server.transferKey());
    client.call(&mw::Task::Stub::Disconnect);
    EXPECT_EQ(client.read("select count(*) from Operator").error().code(), mw::NO_SESSION);
    client.signOn("zq001", "test-pass", server.transferKey());
    EXPECT_EQ(client.scalar("select count(*) as num from Operator"), "1");
}

class SessionEndTest : public ServerTest {};

TEST_F(SessionEndTest, DisconnectRollsBackOpenTransaction) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("insert into SignDay(SignDay,shopno) values('2024-05-01','00')");
    client.call(&mw::Task::Stub::Disconnect);
    auto desk = secondDesk();
    EXPECT_EQ(desk->scalar("select count(*) from SignDay"), "0");
}

TEST_F(SessionEndTest, VanishedDeskLosesSessionAndTransaction) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("insert into SignDay(SignDay,shopno) values('2024-05-01','00')");
    {
        // The desk listens on its liveness stream, then goes away without a word.
        auto channel = grpc::CreateChannel(server.address() + ":" + std::to_string(server.messagePort()),
                                           grpc::InsecureChannelCredentials());
        auto stub = mw::Message::NewStub(channel);
        grpc::ClientContext ctx;
        mw::SessionRequest req;
        req.set_session(client.session());
        auto reader = stub->Listen(&ctx, req);
        mw::Beat beat;
        ASSERT_TRUE(reader->Read(&beat));
        ctx.TryCancel();
        reader->Finish();
    }
    // Another desk's write waits for the vanished desk's lock, which goes with its session.
    auto desk = secondDesk();
    const auto reply = desk->execute("insert into SignDay(SignDay,shopno) values('2024-05-02','00')");
    EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
    EXPECT_EQ(desk->scalar("select count(*) from SignDay"), "1");
    EXPECT_EQ(client.read("select 1").error().code(), mw::NO_SESSION);
}

TEST_F(SessionEndTest, BoundRoleAndTransactionCallsNeedOrder) {
    mw::BindRoleRequest bind;
    bind.set_session(client.session());
    bind.set_role_id("00");
    grpc::ClientContext ctx;
    mw::ExecuteReply reply;
    ASSERT_TRUE(client.stub().BindRoleId(&ctx, bind, &reply).ok());
    EXPECT_EQ(reply.error().code(), 0);
    EXPECT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), mw::BAD_REQUEST);
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    EXPECT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), mw::BAD_REQUEST);
    run("insert into SignDay(SignDay,shopno) values('2024-05-01','00')");
    ASSERT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), 0);
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("insert into SignDay(SignDay,shopno) values('2024-05-02','00')");
    ASSERT_EQ(client.call(&mw::Task::Stub::RollbackTrans).error().code(), 0);
    EXPECT_EQ(client.scalar("select count(*) from SignDay"), "1");
}

}  // namespace
}  // namespace quorvel::testing
