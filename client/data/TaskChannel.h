#pragma once
// One session's way to the task port: the channel and stub are made once per
// connection and shared by every accessor using it.
#include <grpcpp/channel.h>
#include <memory>
#include <string>

#include "middleware.grpc.pb.h"

struct TaskChannel {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<quorvel::mw::Task::Stub> stub;
    std::string session;
};
