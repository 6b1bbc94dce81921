#pragma once
// The message port: each session's liveness stream. A session lives while its
// stream lives; a desk that vanishes takes its session (and open transaction) with it.
#include "core/SessionRegistry.h"
#include "middleware.grpc.pb.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quorvel::server {

class MessageService final : public mw::Message::Service {
public:
    MessageService(SessionRegistry& sessions, std::chrono::milliseconds beat) : sessions_(sessions), beat_(beat) {}

    grpc::Status Listen(grpc::ServerContext* ctx, const mw::SessionRequest* req,
                        grpc::ServerWriter<mw::Beat>* writer) override;

    // Ends every stream so the server can stop.
    void stop();

private:
    SessionRegistry& sessions_;
    std::chrono::milliseconds beat_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace quorvel::server
