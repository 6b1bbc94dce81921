/*
 * Turns gRPC statuses and reply errors into the client's one error type, and sets call deadlines.
 */
#include "data/TaskCall.h"

#include <chrono>

TCallError StatusToError(const grpc::Status& status) {
    const QString text = QString::fromStdString(status.error_message());
    switch (status.error_code()) {
    case grpc::StatusCode::OK:
        return {};
    case grpc::StatusCode::UNAVAILABLE:
        return {TCallError::Unreachable, text};
    case grpc::StatusCode::DEADLINE_EXCEEDED:
        return {TCallError::Timeout, text};
    default:
        return {TCallError::Transport, text};
    }
}

TCallError ReplyToError(const quorvel::mw::Error& error) {
    return {error.code(), QString::fromStdString(error.text())};
}

// gRPC takes a point in time, not a duration, so this must run just before the call: a context
// prepared early has less time left.
void SetDeadline(grpc::ClientContext& context, int timeoutSeconds) {
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(timeoutSeconds));
}
