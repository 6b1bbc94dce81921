/*
 * Makes the two kinds of gRPC channel, both from the same target and credentials helpers, so they
 * differ only in their channel arguments. Creating a channel does not yet connect, so an
 * unreachable server shows only once the channel is used.
 */
#include "data/ChannelFactory.h"

#include <QFile>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include "common/WireLimits.h"

namespace {

// A ping goes out after 5 s without incoming data and its answer may take another 5 s, so a silent
// server is given up after about 10 s.
constexpr int kKeepaliveTimeMs = 5000;
constexpr int kKeepaliveTimeoutMs = 5000;

std::shared_ptr<grpc::ChannelCredentials> MakeCredentials(const ChannelSecurity& security) {
    if (!security.tls) return grpc::InsecureChannelCredentials();
    grpc::SslCredentialsOptions options;
    if (!security.caFile.isEmpty()) {
        QFile file(security.caFile);
        if (file.open(QIODevice::ReadOnly)) options.pem_root_certs = file.readAll().toStdString();
    }
    return grpc::SslCredentials(options);
}

std::string Target(const QString& address, int port) {
    return QStringLiteral("%1:%2").arg(address).arg(port).toStdString();
}

}  // namespace

std::shared_ptr<grpc::Channel> MakeTaskChannel(const QString& address, int port, const ChannelSecurity& security) {
    // gRPC's default would refuse replies above 4 MB that the server sends.
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(static_cast<int>(quorvel::kMaxMessageBytes));
    args.SetMaxSendMessageSize(static_cast<int>(quorvel::kMaxMessageBytes));
    return grpc::CreateCustomChannel(Target(address, port), MakeCredentials(security), args);
}

std::shared_ptr<grpc::Channel> MakeMessageChannel(const QString& address, int port, const ChannelSecurity& security) {
    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveTimeMs);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepaliveTimeoutMs);
    // Pings go on while no call is open, and the 0 below lifts gRPC's limit on pings sent with no
    // data between them.
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    return grpc::CreateCustomChannel(Target(address, port), MakeCredentials(security), args);
}
