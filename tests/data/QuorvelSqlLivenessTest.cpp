// quorvel-sql keeps its session's liveness stream as the desk does, so a run that
// waits longer than the server keeps a silent session goes on with its session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>

#include "ServerSession.h"
#include "WireClient.h"
#include "core/ServerOptions.h"

namespace {

namespace mw = quorvel::mw;
using quorvel::testing::WireClient;

TEST(QuorvelSqlLiveness, ARunWaitingOnItsBatchOutlivesTheSilentSessionTimeOut) {
    TestServer server([](quorvel::server::ServerOptions& options) {
        options.idleTimeout = std::chrono::seconds(2);
        options.transactionIdleTimeout = std::chrono::minutes(5);  // here only silence ends a session
    });
    const auto batch = server.scratchDir() / "batch.fifo";
    ASSERT_EQ(::mkfifo(batch.c_str(), 0600), 0);
    QProcess sql;
    sql.start(QStringLiteral(QUORVEL_SQL_PATH),
              {"--server", QStringLiteral("127.0.0.1:%1").arg(server.taskPort()), "--message-port",
               QString::number(server.messagePort()), "--user", TestServer::kAccount, "--password",
               TestServer::kPassword, "--transfer-key", QString::fromStdString(server.transferKey()), "--batch",
               QString::fromStdString(batch.string())});
    // quorvel-sql opens its batch once it has signed on: from then on it waits on the pipe.
    int writer = -1;
    ASSERT_TRUE(WaitUntil([&] {
        writer = ::open(batch.c_str(), O_WRONLY | O_NONBLOCK);
        return writer >= 0 || sql.state() == QProcess::NotRunning;
    }));
    ASSERT_GE(writer, 0) << sql.readAllStandardError().toStdString();

    // A silent session signed on after quorvel-sql's holds the write lock; another desk's
    // write goes through once the server has ended that session for its silence, and with
    // it any older session that was as silent.
    WireClient silent(server.address(), server.taskPort()), other(server.address(), server.taskPort());
    silent.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    other.signOn(TestServer::kAccount, TestServer::kPassword, server.transferKey());
    ASSERT_EQ(silent.call(&mw::Task::Stub::BeginTrans).error().code(), 0);
    ASSERT_EQ(silent.execute("insert into SignDay(SignDay,shopno) values('2024-05-01','00')").error().code(), 0);
    const auto write = other.execute("insert into SignDay(SignDay,shopno) values('2024-05-02','00')");
    ASSERT_EQ(write.error().code(), 0) << write.error().text();
    ASSERT_EQ(silent.read("select 1").error().code(), mw::NO_SESSION);

    const std::string statement = "insert into SignDay(SignDay,shopno) values('2024-05-03','00')\n";
    ASSERT_EQ(::write(writer, statement.data(), statement.size()), static_cast<ssize_t>(statement.size()));
    ::close(writer);
    ASSERT_TRUE(sql.waitForFinished(60000));
    EXPECT_EQ(sql.exitCode(), 0) << sql.readAllStandardError().toStdString();
    EXPECT_EQ(sql.readAllStandardOutput().toStdString(), "1 statements applied\n");
    EXPECT_EQ(other.scalar("select count(*) from SignDay"), "2");
}

}  // namespace
