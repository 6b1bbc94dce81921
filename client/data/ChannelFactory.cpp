#include "data/ChannelFactory.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

namespace {

constexpr int kKeepaliveTimeMs = 5000;
constexpr int kKeepaliveTimeoutMs = 5000;

std::shared_ptr<grpc::ChannelCredentials> MakeCredentials()
{
    return grpc::InsecureChannelCredentials();
}

std::string Target(const QString& address, int port)
{
    return QStringLiteral("%1:%2").arg(address).arg(port).toStdString();
}

}  // namespace

std::shared_ptr<grpc::Channel> MakeTaskChannel(const QString& address, int port)
{
    return grpc::CreateChannel(Target(address, port), MakeCredentials());
}

std::shared_ptr<grpc::Channel> MakeMessageChannel(const QString& address, int port)
{
    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveTimeMs);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepaliveTimeoutMs);
    args.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    args.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
    return grpc::CreateCustomChannel(Target(address, port), MakeCredentials(), args);
}
