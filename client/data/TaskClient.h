#pragma once
// What the server-calling classes share: the connection they use, the node
// they address, the per-call deadline and the last failure.
#include <QString>
#include <memory>

#include "data/CallError.h"

class TUserConnection;
struct TaskChannel;

class TTaskClient {
public:
    TUserConnection* UserConn = nullptr;
    int TaskTimeout = 30;  // seconds, the deadline of every call

    // The failure of the latest operation; code 0 when it succeeded.
    void GetLastError(int& code, QString& text) const;
    const TCallError& LastError() const { return lastError_; }

protected:
    // Makes one Task rpc on the connection's channel; defined in TaskCall.h,
    // which the implementations include, so this header stays free of gRPC.
    template <class Method, class Request, class Reply>
    bool Call(Method method, Request& request, Reply& reply);

    // The session's channel, or null with NotConnected recorded.
    std::shared_ptr<TaskChannel> ConnectedChannel();
    // Keeps `error` as the last error; true when it is success.
    bool Record(TCallError error);

private:
    TCallError lastError_;
};
