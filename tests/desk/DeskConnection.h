#pragma once
// One more desk's own connection to the test server, signed on as the first operator.
#include "TestServer.h"

#include "data/UserConnection.h"

inline bool ConnectDesk(TUserConnection& connection, quorvel::testing::TestServer& server) {
    connection.UserNodeAddress = QString::fromStdString(server.address());
    connection.UserNodeTaskPort = server.taskPort();
    connection.UserNodeMsgPort = server.messagePort();
    connection.UserId = "zq001";
    connection.UserPassword = "test-pass";
    return connection.Connect();
}
