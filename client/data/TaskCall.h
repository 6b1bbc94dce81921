#pragma once
// How one unary Task rpc is made: the session goes in, the deadline is set, the
// call runs through RunBlocking, and transport and reply errors fold into one.
#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "data/CallError.h"
#include "data/CallRunner.h"
#include "data/TaskChannel.h"
#include "data/TaskClient.h"

TCallError StatusToError(const grpc::Status& status);
TCallError ReplyToError(const quorvel::mw::Error& error);
void SetDeadline(grpc::ClientContext& context, int timeoutSeconds);

template <class Request, class Reply>
using TaskMethod = grpc::Status (quorvel::mw::Task::Stub::*)(grpc::ClientContext*, const Request&, Reply*);

template <class Request, class Reply>
TCallError CallTask(TaskChannel& channel, int timeoutSeconds, TaskMethod<Request, Reply> method, Request& request,
                    Reply& reply) {
    request.set_session(channel.session);
    grpc::Status status;
    RunBlocking([&] {
        grpc::ClientContext context;
        SetDeadline(context, timeoutSeconds);
        status = (channel.stub.get()->*method)(&context, request, &reply);
    });
    if (!status.ok()) return StatusToError(status);
    return ReplyToError(reply.error());
}

template <class Method, class Request, class Reply>
bool TTaskClient::Call(Method method, Request& request, Reply& reply) {
    const auto channel = ConnectedChannel();
    if (!channel) return false;
    return Record(CallTask(*channel, TaskTimeout, method, request, reply));
}
