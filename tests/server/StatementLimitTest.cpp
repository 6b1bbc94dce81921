// A statement ends when its caller gives up or goes, when its session ends, and at
// the server's own limit, so no runaway statement holds the write lock or its
// session for good.
#include "RunningRead.h"
#include "ServerFixture.h"

#include <grpcpp/grpcpp.h>

#include <chrono>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// Never ends: counts up for ever.
constexpr const char* kEndlessCount =
    "with r(n) as (select 1 union all select n+1 from r) select count(*) as num from r";
// A write that takes the write lock and never ends.
constexpr const char* kEndlessWrite =
    "with r(n) as (select 1 union all select n+1 from r) "
    "insert into SignDay(SignDay,shopno) select '2024-05-09','00' from r where n<0";
constexpr const char* kHeldWrite = "insert into SignDay(SignDay,shopno) values('2024-05-01','00')";
constexpr const char* kOtherWrite = "insert into SignDay(SignDay,shopno) values('2024-06-01','00')";

// Long enough for any ordinary call on a busy machine; a call still blocked then is stuck.
constexpr auto kPatience = 30s;

struct Answer {
    grpc::Status status;
    mw::ExecuteReply reply;
};

// ExecuteCommand with a deadline (none when timeout is zero).
Answer executeWithin(WireClient& desk, const std::string& sql, std::chrono::milliseconds timeout) {
    grpc::ClientContext ctx;
    if (timeout.count() > 0) ctx.set_deadline(std::chrono::system_clock::now() + timeout);
    mw::SqlRequest req;
    req.set_session(desk.session());
    req.set_sql(sql);
    Answer answer;
    answer.status = desk.stub().ExecuteCommand(&ctx, req, &answer.reply);
    return answer;
}

// The statement was stopped at the caller's deadline: the caller gave up first, or the
// server's answer saying so came just in time.
::testing::AssertionResult stoppedAtDeadline(const Answer& answer) {
    if (answer.status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) return ::testing::AssertionSuccess();
    if (answer.status.ok() && answer.reply.error().text().find("time-out passed") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << answer.status.error_code() << ", reply error \""
                                         << answer.reply.error().text() << "\"";
}

grpc::Status callWithin(WireClient& desk,
                        grpc::Status (mw::Task::Stub::*method)(grpc::ClientContext*, const mw::SessionRequest&,
                                                               mw::ExecuteReply*),
                        mw::ExecuteReply& reply) {
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + kPatience);
    mw::SessionRequest req;
    req.set_session(desk.session());
    return ((desk.stub()).*method)(&ctx, req, &reply);
}

class StatementLimitTest : public ServerTestOnEachBackend {
protected:
    // The other desk's write waits for the write lock; it goes through only once whatever held it is gone.
    void otherDeskWrites() {
        auto desk = secondDesk();
        const Answer answer = executeWithin(*desk, kOtherWrite, kPatience);
        ASSERT_TRUE(answer.status.ok()) << answer.status.error_message();
        EXPECT_EQ(answer.reply.error().code(), 0) << answer.reply.error().text();
    }

    // The session answers again, and what it had open in a transaction was rolled back.
    void sessionAnswersWithoutHeldWrite() {
        mw::ExecuteReply reply;
        ASSERT_TRUE(callWithin(client, &mw::Task::Stub::RollbackTrans, reply).ok());
        auto desk = secondDesk();
        EXPECT_EQ(desk->scalar("select count(*) from SignDay where SignDay='2024-05-01'"), "0");
        EXPECT_EQ(client.scalar("select count(*) from SignDay where SignDay='2024-06-01'"), "1");
    }
};

TEST_P(StatementLimitTest, RunawayStatementEndsAtTheCallersDeadline) {
    struct Case {
        const char* what;
        bool inTransaction;
        const char* sql;
    };
    const Case cases[] = {
        {"a read in a transaction holding a write", true, kEndlessCount},
        {"a write on its own", false, kEndlessWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run("delete from SignDay");
        if (c.inTransaction) {
            ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
            run(kHeldWrite);
        }
        EXPECT_TRUE(stoppedAtDeadline(executeWithin(client, c.sql, 300ms)));
        ASSERT_NO_FATAL_FAILURE(otherDeskWrites());
        ASSERT_NO_FATAL_FAILURE(sessionAnswersWithoutHeldWrite());
    }
}

TEST_P(StatementLimitTest, CancelledCallsStatementStops) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run(kHeldWrite);
    RunningRead read(client, onPostgres() ? RunningRead::kPostgresSql : RunningRead::kSql);
    ASSERT_TRUE(read.started());
    read.cancel();
    otherDeskWrites();
    sessionAnswersWithoutHeldWrite();
}

TEST_P(StatementLimitTest, StoppedTransactionIsRolledBackAndSaysSoUntilEnded) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run(kHeldWrite);
    EXPECT_TRUE(stoppedAtDeadline(executeWithin(client, kEndlessCount, 300ms)));
    // Until the desk ends the transaction, its calls are refused rather than run outside it.
    const auto refused = client.execute(kOtherWrite);
    EXPECT_EQ(refused.error().code(), mw::SQL_FAILED);
    EXPECT_NE(refused.error().text().find("rolled back"), std::string::npos) << refused.error().text();
    mw::ExecuteReply commit;
    ASSERT_TRUE(callWithin(client, &mw::Task::Stub::CommitTrans, commit).ok());
    EXPECT_NE(commit.error().text().find("rolled back"), std::string::npos) << commit.error().text();
    // Committing told the desk; the session goes on without a transaction.
    run(kOtherWrite);
    EXPECT_EQ(client.scalar("select count(*) from SignDay"), "1");
    EXPECT_EQ(client.scalar("select count(*) from SignDay where SignDay='2024-06-01'"), "1");
}

TEST_P(StatementLimitTest, DisconnectEndsTheRunningStatementAndTheSession) {
    ASSERT_EQ(client.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    run(kHeldWrite);
    RunningRead read(client, onPostgres() ? RunningRead::kPostgresSql : RunningRead::kSql);
    ASSERT_TRUE(read.started());
    mw::ExecuteReply reply;
    const grpc::Status status = callWithin(client, &mw::Task::Stub::Disconnect, reply);
    ASSERT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(client.read("select 1").error().code(), mw::NO_SESSION);
    otherDeskWrites();
    auto desk = secondDesk();
    EXPECT_EQ(desk->scalar("select count(*) from SignDay where SignDay='2024-05-01'"), "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementLimitTest, kBothBackends, backendName);

// The server's own limit (short here) ends statements whose callers set no deadline.
class ServerStatementLimitTest : public ::testing::Test {
protected:
    ServerStatementLimitTest()
        : server([](server::ServerOptions& options) { options.statementTimeLimit = 1s; }),
          client(server.address(), server.taskPort()),
          other(server.address(), server.taskPort()) {
        client.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
        other.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    }

    TestServer server;
    WireClient client, other;
};

TEST_F(ServerStatementLimitTest, StatementWithoutDeadlineEndsAtTheServersLimit) {
    for (const char* sql : {kEndlessCount, kEndlessWrite}) {
        SCOPED_TRACE(sql);
        const Answer answer = executeWithin(client, sql, 0ms);
        ASSERT_TRUE(answer.status.ok()) << answer.status.error_message();
        EXPECT_EQ(answer.reply.error().code(), mw::SQL_FAILED);
        EXPECT_NE(answer.reply.error().text().find("longer than the server allows"), std::string::npos)
            << answer.reply.error().text();
        const Answer write = executeWithin(other, kOtherWrite, kPatience);
        ASSERT_TRUE(write.status.ok()) << write.status.error_message();
        EXPECT_EQ(write.reply.error().code(), 0) << write.reply.error().text();
    }
    // Ordinary statements stay well inside the limit.
    EXPECT_EQ(client.scalar("select count(*) from SignDay"), "2");
}

}  // namespace
}  // namespace quorvel::testing
