/*
 * Gives the server-calling classes their connected channel and keeps the latest result for them.
 */
#include "data/TaskClient.h"

#include "data/UserConnection.h"

void TTaskClient::GetLastError(int& code, QString& text) const {
    code = lastError_.code;
    text = lastError_.text;
}

std::shared_ptr<TaskChannel> TTaskClient::ConnectedChannel() {
    // The returned shared pointer keeps the channel alive for the caller even if the connection
    // drops its own meanwhile.
    auto channel = UserConn != nullptr ? UserConn->taskChannel() : nullptr;
    if (!channel) Record({TCallError::NotConnected, QStringLiteral("not connected to the server")});
    return channel;
}

bool TTaskClient::Record(TCallError error) {
    lastError_ = std::move(error);
    return lastError_.ok();
}
