#include "core/MessageService.h"

namespace quorvel::server {

grpc::Status MessageService::Listen(grpc::ServerContext* ctx, const mw::SessionRequest* req,
                                    grpc::ServerWriter<mw::Beat>* writer) {
    if (!sessions_.find(req->session())) return {grpc::StatusCode::UNAUTHENTICATED, "no live session"};
    sessions_.attachListener(req->session());
    for (;;) {
        mw::Beat beat;
        beat.set_server_time_ms(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        if (ctx->IsCancelled() || !writer->Write(beat) || !sessions_.find(req->session())) break;
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, beat_, [&] { return stopping_; })) break;
    }
    sessions_.detachListener(req->session());
    return grpc::Status::OK;
}

void MessageService::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

}  // namespace quorvel::server
