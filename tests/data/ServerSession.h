#pragma once
// A real quorvel-server in-process and a desk connection signed on to it.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

#include "TestServer.h"
#include "data/DbAccessor.h"
#include "data/UserConnection.h"

using quorvel::testing::TestServer;

inline void PointAt(TUserConnection& connection, const TestServer& server) {
    connection.UserNodeAddress = QString::fromStdString(server.address());
    connection.UserNodeTaskPort = server.taskPort();
    connection.UserNodeMsgPort = server.messagePort();
    connection.TransferKey = QString::fromStdString(server.transferKey());
    connection.UserId = TestServer::kAccount;
    connection.UserPassword = TestServer::kPassword;
}

// Runs the event loop until `done` holds; false if it still does not after `timeoutMs`.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class ServerSession : public ::testing::Test {
protected:
    void SetUp() override {
        PointAt(connection_, server_);
        ASSERT_TRUE(connection_.Connect()) << connection_.lastMessage().toStdString();
        db_.UserConn = &connection_;
    }

    // Fails the test with the accessor's error when `ok` is false.
    void Expect(bool ok, const char* what) {
        int code = 0;
        QString text;
        db_.GetLastError(code, text);
        EXPECT_TRUE(ok) << what << ": " << code << " " << text.toStdString();
    }

    QVariant Scalar(const QString& sql) {
        QVariant value;
        Expect(db_.ReadSimpleResult(sql, value), qPrintable(sql));
        return value;
    }

    TestServer server_;  // declared first: it outlives the connection
    TUserConnection connection_;
    TDBAccessor db_;
};
