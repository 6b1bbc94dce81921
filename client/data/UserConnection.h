#pragma once
// A signed-on session with quorvel-server. While connected a background thread
// holds the server's liveness stream open; when it breaks the connection is
// lost and OnDisconnect is raised on the thread that owns this object.
#include <QObject>
#include <QString>
#include <memory>

#include "data/ChannelFactory.h"

struct TaskChannel;

// Throttled: too many wrong passwords lately; RetryAfterSeconds says how long to wait.
enum class ConnectOutcome { Connected, Unreachable, UnknownAccount, WrongPassword, WrongKey, Refused, Throttled };

class TUserConnection : public QObject {
    Q_OBJECT
public:
    explicit TUserConnection(QObject* parent = nullptr);
    ~TUserConnection() override;

    QString RootNodeId;
    QString UserNodeId;
    QString RootNodeAddress;
    QString UserNodeAddress;  // the root node's address is used when this is empty
    int UserNodeMsgPort = 5882;
    int UserNodeTaskPort = 5881;
    QString TransferKey;  // starts as the build's default key
    QString UserId;
    QString UserPassword;
    QString DatabaseId;
    ChannelSecurity Security;

    // Ends any current session first.
    bool Connect();
    ConnectOutcome lastOutcome() const { return lastOutcome_; }
    // Why the last Connect or BindRoleId failed, in the server's or gRPC's words.
    QString lastMessage() const { return lastMessage_; }
    // After Throttled: the seconds until the server takes another try.
    int retryAfterSeconds() const { return retryAfterSeconds_; }

    // Ends the session; does nothing when not connected, and never raises OnDisconnect.
    void Disconnect();
    bool Connected() const { return task_ != nullptr; }
    bool BindRoleId(const QString& roleId);

    // The session's channel for the accessors; null when not connected.
    std::shared_ptr<TaskChannel> taskChannel() const { return task_; }

signals:
    void OnDisconnect();

private:
    struct Listener;
    void StartListening(const QString& address);
    void StopListening();
    void ListenEnded(quint64 generation);

    std::shared_ptr<TaskChannel> task_;
    std::unique_ptr<Listener> listener_;
    quint64 generation_ = 0;  // tells a stale "stream ended" from the current session's
    ConnectOutcome lastOutcome_ = ConnectOutcome::Unreachable;
    QString lastMessage_;
    int retryAfterSeconds_ = 0;
};
