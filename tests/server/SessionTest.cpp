/*
 * Checks how a session on the server begins and ends, and what becomes of its transaction. Sign-on
 * has to tell its failures apart; after that a session ends by Disconnect, by the loss of its
 * liveness stream or by a transaction left idle. To test such an ending, one client opens a
 * transaction and writes to SignDay, its session is ended, and a second desk checks that the row
 * is gone. Calls with a dead token must get NO_SESSION.
 */
#include "ServerFixture.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>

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
    // Each failing row differs from the first in one field, so its outcome can only come from that
    // field.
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
    // The empty password is the one inserted for ghost, so the refusal comes from the missing
    // account and not from a wrong password. For shade it is the Operator row that is missing.
    EXPECT_EQ(admin.connect("ghost", "", server.transferKey()).outcome(), mw::UNKNOWN_ACCOUNT);
    EXPECT_EQ(admin.connect("shade", "", server.transferKey()).outcome(), mw::UNKNOWN_ACCOUNT);
}

TEST(SignOn, CallsWithoutLiveSessionAreRefused) {
    TestServer server;
    WireClient client(server.address(), server.taskPort());
    // Neither token was given out by this server: one is empty, the other is 32 hex digits made up
    // here. Reads and writes are both tried, as either could be let through on its own.
    for (const std::string token : {"", "0123456789abcdef0123456789abcdef"}) {
        client.setSession(token);
        EXPECT_EQ(client.read("select count(*) from Operator").error().code(), mw::NO_SESSION);
        EXPECT_EQ(client.execute("delete from Operator").error().code(), mw::NO_SESSION);
    }
    client.signOn("zq001", "test-pass", server.transferKey());
    client.call(&mw::Task::Stub::Disconnect);
    EXPECT_EQ(client.read("select count(*) from Operator").error().code(), mw::NO_SESSION);
    client.signOn("zq001", "test-pass", server.transferKey());
    // The one operator is still there, which shows that the refused deletes above were not carried
    // out.
    EXPECT_EQ(client.scalar("select count(*) as num from Operator"), "1");
}

class SessionEndTest : public ServerTestOnEachBackend {};
INSTANTIATE_TEST_SUITE_P(Backends, SessionEndTest, kBothBackends, backendName);

TEST_P(SessionEndTest, DisconnectRollsBackOpenTransaction) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("insert into SignDay(SignDay,shopno) values('2024-05-01','00')");
    client.call(&mw::Task::Stub::Disconnect);
    // The client's own session is over, so the table is read through a new one. The count of 0
    // shows that Disconnect did not commit the insert.
    auto desk = secondDesk();
    EXPECT_EQ(desk->scalar("select count(*) from SignDay"), "0");
}

TEST_P(SessionEndTest, VanishedDeskLosesSessionAndTransaction) {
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
        // Waiting for the first beat makes sure that the server has taken up the stream. A cancel
        // sent earlier might come before the server had any stream to lose.
        ASSERT_TRUE(reader->Read(&beat));
        ctx.TryCancel();
        reader->Finish();
    }
    // Another desk's write waits for the vanished desk's lock, which goes with its session.
    auto desk = secondDesk();
    const auto reply = desk->execute("insert into SignDay(SignDay,shopno) values('2024-05-02','00')");
    EXPECT_EQ(reply.error().code(), 0) << reply.error().text();
    // Only the row of 2024-05-02 counts; 2 would mean that the vanished desk's insert had been
    // committed.
    EXPECT_EQ(desk->scalar("select count(*) from SignDay"), "1");
    EXPECT_EQ(client.read("select 1").error().code(), mw::NO_SESSION);
}

TEST_P(SessionEndTest, BoundRoleAndTransactionCallsNeedOrder) {
    mw::BindRoleRequest bind;
    bind.set_session(client.session());
    bind.set_role_id("00");
    grpc::ClientContext ctx;
    mw::ExecuteReply reply;
    ASSERT_TRUE(client.stub().BindRoleId(&ctx, bind, &reply).ok());
    EXPECT_EQ(reply.error().code(), 0);
    EXPECT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), mw::BAD_REQUEST);
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    // The second BeginTrans is refused but leaves the first transaction open: the insert and the
    // commit that follow still succeed.
    EXPECT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), mw::BAD_REQUEST);
    run("insert into SignDay(SignDay,shopno) values('2024-05-01','00')");
    ASSERT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), 0);
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run("insert into SignDay(SignDay,shopno) values('2024-05-02','00')");
    ASSERT_EQ(client.call(&mw::Task::Stub::RollbackTrans).error().code(), 0);
    EXPECT_EQ(client.scalar("select count(*) from SignDay"), "1");
}

// An open transaction with no call for the server's time-out (short here) is rolled
// back and its session ended, so a desk that vanishes mid-transaction holds no
// other desk's writes for long.
class AbandonedTransactionTest : public ::testing::Test {
protected:
    static constexpr auto kTimeout = std::chrono::milliseconds(1000);

    // Members are built in the order of their declaration, so server must stay declared before
    // client and other, which take its address and port. The two desks use the same account but
    // hold separate sessions.
    AbandonedTransactionTest()
        : server([](server::ServerOptions& options) { options.transactionIdleTimeout = kTimeout; }),
          client(server.address(), server.taskPort()),
          other(server.address(), server.taskPort()) {
        client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
        other.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    }

    void write(WireClient& desk, const std::string& day) {
        const auto reply = desk.execute("insert into SignDay(SignDay,shopno) values('" + day + "','00')");
        // A failed ASSERT returns from this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(reply.error().code(), 0) << day << ": " << reply.error().text();
    }

    // The days in SignDay, as the other desk reads them.
    std::vector<std::string> days() {
        std::vector<std::string> dates;
        // Only the first ten characters are kept, so a value such as 2024-05-01 00:00:00 compares
        // as 2024-05-01.
        for (const auto& value : column(other.read("select SignDay from SignDay order by SignDay")))
            dates.push_back(value.substr(0, 10));
        return dates;
    }

    TestServer server;
    WireClient client, other;
};

TEST_F(AbandonedTransactionTest, SilentSessionIsRolledBackAndEndedWhileOthersWriteOn) {
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "with a liveness stream" : "without a liveness stream");
        // The first round ends the client's session, so the second needs a new sign-on.
        client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
        auto channel = grpc::CreateChannel(server.address() + ":" + std::to_string(server.messagePort()),
                                           grpc::InsecureChannelCredentials());
        auto stub = mw::Message::NewStub(channel);
        grpc::ClientContext streamContext;
        // If the server left the stream open, the read loop below would wait for ever; the
        // deadline ends it after 60 seconds.
        streamContext.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
        std::unique_ptr<grpc::ClientReader<mw::Beat>> stream;
        if (listening) {
            mw::SessionRequest req;
            req.set_session(client.session());
            stream = stub->Listen(&streamContext, req);
            mw::Beat beat;
            ASSERT_TRUE(stream->Read(&beat));
        }
        // The days differ between the rounds, so the final check can tell which writes stayed.
        const std::string day = listening ? "2024-05-02" : "2024-05-01";
        ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
        write(client, day);

        // The other desk's write waits for the silent session's lock, which goes with the session.
        write(other, listening ? "2024-06-02" : "2024-06-01");
        EXPECT_EQ(client.read("select 1").error().code(), mw::NO_SESSION);
        // A commit that comes too late is refused as well, so the desk cannot take the lost write
        // for a saved one.
        EXPECT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), mw::NO_SESSION);
        const auto written = days();
        EXPECT_EQ(std::count(written.begin(), written.end(), day), 0);
        if (stream) {
            // The stream of an ended session ends too, so its desk learns it is disconnected.
            mw::Beat beat;
            while (stream->Read(&beat)) {
            }
            // An ok status means that the server closed the stream itself; reaching the deadline
            // would give an error instead.
            EXPECT_TRUE(stream->Finish().ok());
        }
    }
    EXPECT_EQ(days(), (std::vector<std::string>{"2024-06-01", "2024-06-02"}));
}

TEST_F(AbandonedTransactionTest, SessionThatKeepsCallingKeepsItsTransaction) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    write(client, "2024-05-01");
    // Calls come far more often than the time-out, for several times its length.
    const auto until = std::chrono::steady_clock::now() + 3 * kTimeout;
    while (std::chrono::steady_clock::now() < until) ASSERT_EQ(client.scalar("select count(*) from SignDay"), "1");
    // 3 * 1000 ms have passed since the loop began, yet the transaction can be committed: idle
    // time counts from the last call, not from BeginTrans.
    ASSERT_EQ(client.call(&mw::Task::Stub::CommitTrans).error().code(), 0);
    EXPECT_EQ(days(), std::vector<std::string>{"2024-05-01"});
}

}  // namespace
}  // namespace quorvel::testing
