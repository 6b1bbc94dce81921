#pragma once
// When a call's statements must stop: at the caller's deadline or at the server's
// longest time for a call, whichever comes first, when the caller goes away, or when
// the call's session ends.
#include <grpcpp/server_context.h>

#include <atomic>
#include <chrono>
#include <string>

namespace quorvel::server {

class CallLimit {
public:
    CallLimit(const grpc::ServerContext& ctx, std::chrono::milliseconds serverLimit);

    // The end of the call's session stops its statements too.
    void endsWith(const std::atomic<bool>& sessionEnding) { sessionEnding_ = &sessionEnding; }

    // Asked on the call's thread while a statement runs: true once it must stop. The
    // first reason is kept for the caller.
    bool expired();
    // Why the call's statements were stopped; empty while they were not.
    const std::string& reason() const { return reason_; }

private:
    using Clock = std::chrono::steady_clock;
    const grpc::ServerContext& ctx_;
    std::chrono::milliseconds serverLimit_;
    Clock::time_point callerDeadline_;
    Clock::time_point serverDeadline_;
    // Asking gRPC whether the caller went takes a lock: it is asked now and then only.
    Clock::time_point nextCancelCheck_;
    const std::atomic<bool>* sessionEnding_ = nullptr;
    std::string reason_;
};

}  // namespace quorvel::server
