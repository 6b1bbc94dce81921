#pragma once
// quorvel-server: the task and message ports over gRPC, the web port, and the
// database with its sessions.
#include "core/ServerOptions.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace quorvel::server {

class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();

    // Opens (or creates) the database and starts listening. Throws StartError
    // with a message for the operator when a port is taken or the data directory is unusable.
    void start();
    void stop();
    void wait();

    int taskPort() const;
    int messagePort() const;
    int webPort() const;
    // Set when start() created a new database and generated the first operator's password.
    const std::string& generatedPassword() const;
    // Where a generated password is kept, readable only by the server's user.
    std::filesystem::path generatedPasswordFile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::server
