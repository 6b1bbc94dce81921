/*
 * Follows a TUserConnection through its life against test servers: signing on and the reason given
 * for a failure, calls without a session, disconnecting, losing the server and binding a role.
 * PointAt gives a connection the settings of a working sign-on, which a test may then alter.
 * Ordinary calls go through TDBAccessor; CallTask on the bare channel is used where a call must
 * reach the server with a session id that is made up or already ended.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "ServerSession.h"
#include "data/TaskCall.h"

namespace mw = quorvel::mw;

namespace {

// One sign-on attempt: change alters the settings PointAt made, expected is the resulting outcome,
// and what labels a failed check.
struct ConnectCase {
    const char* what;
    std::function<void(TUserConnection&)> change;
    ConnectOutcome expected;
};

TEST(UserConnection, ConnectTellsWhyItFailed) {
    TestServer server;
    // Started just to obtain a port and then stopped, so that nothing listens there when the
    // "nothing listening" case connects.
    TestServer gone;
    const int silentPort = gone.taskPort();
    gone.stop();

    const QList<ConnectCase> cases = {
        {"right account", [](TUserConnection&) {}, ConnectOutcome::Connected},
        {"wrong password", [](TUserConnection& c) { c.UserPassword = "not-the-pass"; }, ConnectOutcome::WrongPassword},
        {"unknown account", [](TUserConnection& c) { c.UserId = "nobody"; }, ConnectOutcome::UnknownAccount},
        {"wrong key", [](TUserConnection& c) { c.TransferKey = "Wrong-Key-0000000000000"; }, ConnectOutcome::WrongKey},
        {"nothing listening", [&](TUserConnection& c) { c.UserNodeTaskPort = silentPort; },
         ConnectOutcome::Unreachable},
    };
    for (const ConnectCase& c : cases) {
        TUserConnection connection;
        PointAt(connection, server);
        // The change comes after PointAt, whose settings would otherwise replace it.
        c.change(connection);
        EXPECT_EQ(connection.Connect(), c.expected == ConnectOutcome::Connected) << c.what;
        EXPECT_EQ(connection.lastOutcome(), c.expected) << c.what;
        EXPECT_EQ(connection.Connected(), c.expected == ConnectOutcome::Connected) << c.what;
    }
}

TEST(UserConnection, SignsOnWithTheBuildsDefaultKey) {
    TestServer server;
    TUserConnection connection;
    PointAt(connection, server);
    // A freshly made connection supplies the default key, in place of the one PointAt set.
    connection.TransferKey = TUserConnection().TransferKey;
    EXPECT_TRUE(connection.Connect()) << connection.lastMessage().toStdString();
}

TEST(UserConnection, CallsWithoutASessionAreRefused) {
    TestServer server;
    TUserConnection never;
    TDBAccessor db;
    db.UserConn = &never;
    TClientDataSet ds;
    EXPECT_FALSE(db.ReadDataset("select * from Operator", ds));
    // Without a sign-on the refusal has TCallError's own code; NO_SESSION further down is the
    // server's answer.
    EXPECT_EQ(db.LastError().code, TCallError::NotConnected);

    TUserConnection connection;
    PointAt(connection, server);
    ASSERT_TRUE(connection.Connect());
    // Fetched while connected and kept, so the old session id can still be sent after
    // Disconnect().
    const auto channel = connection.taskChannel();
    // Same channel and service, but an invented session id, so the session is the one thing wrong
    // with this call.
    TaskChannel forged{channel->channel, mw::Task::NewStub(channel->channel), "not-a-session"};
    mw::SqlRequest request;
    request.set_sql("select * from Operator");
    mw::DatasetReply reply;
    EXPECT_EQ(CallTask(forged, 10, &mw::Task::Stub::ReadDataset, request, reply).code, mw::NO_SESSION);

    // A session ended by Disconnect is gone on the server too.
    connection.Disconnect();
    EXPECT_FALSE(connection.Connected());
    // This goes around the connection's own check, so the refusal proves that the server dropped
    // the session.
    EXPECT_EQ(CallTask(*channel, 10, &mw::Task::Stub::ReadDataset, request, reply).code, mw::NO_SESSION);
    connection.Disconnect();  // idempotent
}

TEST(UserConnection, LosingTheServerRaisesOnDisconnectButDisconnectingDoesNot) {
    TestServer server;
    TUserConnection leaving, staying;
    PointAt(leaving, server);
    PointAt(staying, server);
    ASSERT_TRUE(leaving.Connect());
    ASSERT_TRUE(staying.Connect());
    // Both spies are in place before either connection ends, so no signal can be missed.
    QSignalSpy leavingSpy(&leaving, &TUserConnection::OnDisconnect);
    QSignalSpy stayingSpy(&staying, &TUserConnection::OnDisconnect);

    leaving.Disconnect();
    server.stop();
    // The loss is noticed some time after stop() returns, hence the wait. The count is then
    // checked separately, as the wait would also pass with two signals.
    ASSERT_TRUE(WaitUntil([&] { return stayingSpy.count() > 0; }));
    EXPECT_EQ(stayingSpy.count(), 1);
    EXPECT_FALSE(staying.Connected());
    EXPECT_EQ(leavingSpy.count(), 0);

    TDBAccessor db;
    db.UserConn = &staying;
    EXPECT_FALSE(db.ExecuteCommand("delete from SignLog"));
    EXPECT_EQ(db.LastError().code, TCallError::NotConnected);
}

TEST(UserConnection, BindRoleIdNeedsASession) {
    TestServer server;
    TUserConnection connection;
    PointAt(connection, server);
    EXPECT_FALSE(connection.BindRoleId("01"));
    ASSERT_TRUE(connection.Connect());
    QVariant role;
    TDBAccessor db;
    db.UserConn = &connection;
    // The role id is read from a stored operator, so the binding names one in use and not an
    // invented one.
    ASSERT_TRUE(db.ReadSimpleResult("select RoleId from Operator where OperatorId='zq001'", role));
    EXPECT_TRUE(connection.BindRoleId(role.toString())) << connection.lastMessage().toStdString();
}

}  // namespace
