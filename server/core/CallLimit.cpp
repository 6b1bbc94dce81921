#include "core/CallLimit.h"

namespace quorvel::server {
namespace {
// A caller that went away is noticed within this time.
constexpr auto kCancelCheckEvery = std::chrono::milliseconds(5);
}  // namespace

CallLimit::CallLimit(const grpc::ServerContext& ctx, std::chrono::milliseconds serverLimit)
    : ctx_(ctx), serverLimit_(serverLimit) {
    const auto now = Clock::now();
    serverDeadline_ = now + serverLimit;
    // A caller without a deadline has one far in the future; only a nearer one counts.
    const auto callerLeft = ctx.deadline() - std::chrono::system_clock::now();
    callerDeadline_ = callerLeft < serverLimit ? now + std::chrono::duration_cast<Clock::duration>(callerLeft)
                                               : Clock::time_point::max();
}

bool CallLimit::expired() {
    if (!reason_.empty()) return true;
    const auto now = Clock::now();
    if (sessionEnding_ && sessionEnding_->load())
        reason_ = "the session ended while its statement ran; the statement was stopped";
    else if (now >= callerDeadline_)
        reason_ = "the call's time-out passed; the statement was stopped";
    else if (now >= serverDeadline_)
        reason_ = "the statement ran longer than the server allows (" +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(serverLimit_).count()) +
                  " s) and was stopped";
    else if (now >= nextCancelCheck_) {
        nextCancelCheck_ = now + kCancelCheckEvery;
        if (ctx_.IsCancelled()) reason_ = "the caller went away; the statement was stopped";
    }
    return !reason_.empty();
}

}  // namespace quorvel::server
