/*
 * Signs on to the server, then watches the session from a background thread that reads a stream
 * until it ends. Connect publishes the channel in `task_` once the server has accepted the
 * account, and `task_` being set is what connected means. Disconnect and ListenEnded both take the
 * session down, and `generation_` keeps a late notice about one session from ending the next.
 */
#include "data/UserConnection.h"

#include <atomic>
#include <thread>

#include "common/BuildSettings.h"
#include "data/ChannelFactory.h"
#include "data/TaskCall.h"

namespace mw = quorvel::mw;

namespace {

constexpr int kConnectTimeoutSeconds = 15;
constexpr int kDisconnectTimeoutSeconds = 5;

// Wire values without a case of their own, such as ones a newer server might send, count as
// Refused. Unreachable is set by Connect itself when no reply came.
ConnectOutcome OutcomeFromWire(mw::ConnectOutcome outcome) {
    switch (outcome) {
    case mw::CONNECTED:
        return ConnectOutcome::Connected;
    case mw::UNKNOWN_ACCOUNT:
        return ConnectOutcome::UnknownAccount;
    case mw::WRONG_PASSWORD:
        return ConnectOutcome::WrongPassword;
    case mw::WRONG_KEY:
        return ConnectOutcome::WrongKey;
    case mw::THROTTLED:
        return ConnectOutcome::Throttled;
    default:
        return ConnectOutcome::Refused;
    }
}

}  // namespace

// What the owner and the stream's thread share. `stopping` is atomic because one thread writes it
// while the other reads it.
struct TUserConnection::Listener {
    grpc::ClientContext context;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

TUserConnection::TUserConnection(QObject* parent)
    : QObject(parent), TransferKey(QStringLiteral(QUORVEL_DEFAULT_TRANSFER_KEY)) {}

TUserConnection::~TUserConnection() { Disconnect(); }

bool TUserConnection::Connect() {
    Disconnect();
    const QString address = UserNodeAddress.isEmpty() ? RootNodeAddress : UserNodeAddress;
    auto task = std::make_shared<TaskChannel>();
    task->channel = MakeTaskChannel(address, UserNodeTaskPort, Security);
    task->stub = mw::Task::NewStub(task->channel);

    mw::ConnectRequest request;
    request.set_account(UserId.toStdString());
    request.set_password(UserPassword.toStdString());
    request.set_transfer_key(TransferKey.toStdString());
    request.set_node_id(UserNodeId.toStdString());
    request.set_database_id(DatabaseId.toStdString());
    mw::ConnectReply reply;
    grpc::Status status;
    RunBlocking([&] {
        grpc::ClientContext context;
        SetDeadline(context, kConnectTimeoutSeconds);
        status = task->stub->Connect(&context, request, &reply);
    });

    if (!status.ok()) {
        lastOutcome_ = ConnectOutcome::Unreachable;
        lastMessage_ = StatusToError(status).text;
        return false;
    }
    lastOutcome_ = OutcomeFromWire(reply.outcome());
    lastMessage_ = QString::fromStdString(reply.message());
    retryAfterSeconds_ = reply.retry_after_s();
    if (lastOutcome_ != ConnectOutcome::Connected) return false;

    task->session = reply.session();
    // Published before StartListening, which reads the session from `task_`. Every earlier return
    // leaves `task_` null, so a refused sign-on never looks connected.
    task_ = std::move(task);
    StartListening(address);
    return true;
}

void TUserConnection::Disconnect() {
    if (!task_) return;
    // Makes a ListenEnded already waiting in the event queue stale: queued with 0, it finds 1 here
    // and does nothing.
    ++generation_;
    StopListening();
    // Best effort: a server that is gone has ended the session anyway.
    mw::SessionRequest request;
    mw::ExecuteReply reply;
    CallTask(*task_, kDisconnectTimeoutSeconds, &mw::Task::Stub::Disconnect, request, reply);
    task_.reset();
}

bool TUserConnection::BindRoleId(const QString& roleId) {
    if (!task_) {
        lastMessage_ = QStringLiteral("not connected to the server");
        return false;
    }
    mw::BindRoleRequest request;
    request.set_role_id(roleId.toStdString());
    mw::ExecuteReply reply;
    const TCallError error = CallTask(*task_, kConnectTimeoutSeconds, &mw::Task::Stub::BindRoleId, request, reply);
    lastMessage_ = error.text;
    return error.ok();
}

void TUserConnection::StartListening(const QString& address) {
    listener_ = std::make_unique<Listener>();
    auto stub = mw::Message::NewStub(MakeMessageChannel(address, UserNodeMsgPort, Security));
    mw::SessionRequest request;
    request.set_session(task_->session);
    Listener* listener = listener_.get();
    const quint64 generation = generation_;
    listener->thread = std::thread([this, listener, generation, request, stub = std::move(stub)] {
        auto reader = stub->Listen(&listener->context, request);
        mw::Beat beat;
        // The beats' content is not used; what counts is that Read returns false once the stream
        // breaks or is cancelled.
        while (reader->Read(&beat)) {
        }
        reader->Finish();
        // A deliberate stop stays silent. Otherwise the notice is queued to the owner's thread,
        // because ListenEnded joins this thread and a thread cannot join itself.
        if (!listener->stopping)
            QMetaObject::invokeMethod(
                this, [this, generation] { ListenEnded(generation); }, Qt::QueuedConnection);
    });
}

void TUserConnection::StopListening() {
    if (!listener_) return;
    listener_->stopping = true;
    // Cancelling makes the blocked Read return, without which the join could wait as long as the
    // stream lives. The listener is freed after the join, since the thread uses its context and
    // flag through a plain pointer.
    listener_->context.TryCancel();
    listener_->thread.join();
    listener_.reset();
}

void TUserConnection::ListenEnded(quint64 generation) {
    if (generation != generation_ || !task_) return;
    ++generation_;
    StopListening();
    // Cleared before the signal, so a slot sees Connected() false and may call Connect again.
    task_.reset();
    emit OnDisconnect();
}
