#pragma once
// Where channels to quorvel-server are made, so TLS can be added in one place.
#include <QString>
#include <grpcpp/channel.h>
#include <memory>

std::shared_ptr<grpc::Channel> MakeTaskChannel(const QString& address, int port);
// With keepalive pings, so a server that vanishes without closing is noticed within seconds.
std::shared_ptr<grpc::Channel> MakeMessageChannel(const QString& address, int port);
