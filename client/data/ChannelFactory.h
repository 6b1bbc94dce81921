#pragma once
// Where channels to quorvel-server are made, so TLS can be added in one place.
#include <grpcpp/channel.h>
#include <QString>
#include <memory>

// TLS off: plain connection (loopback and trusted networks). On: the server's
// certificate is checked against caFile, or the system's roots when it is empty.
struct ChannelSecurity {
    bool tls = false;
    QString caFile;
};

std::shared_ptr<grpc::Channel> MakeTaskChannel(const QString& address, int port, const ChannelSecurity& security);
// With keepalive pings, so a server that vanishes without closing is noticed within seconds.
std::shared_ptr<grpc::Channel> MakeMessageChannel(const QString& address, int port, const ChannelSecurity& security);
