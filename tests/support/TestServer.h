#pragma once
// A real quorvel-server for tests: in-process, ephemeral ports, a fresh data
// directory (created by the server itself, in a scratch folder removed afterwards),
// first operator "zq001" with a known password.
#include "core/ServerOptions.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quorvel::server {
class Server;
}

namespace quorvel::testing {

class TestServer {
public:
    static constexpr const char* kAccount = "zq001";
    static constexpr const char* kPassword = "test-pass";

    // With a certificate and key, the server speaks TLS on its task and message ports.
    explicit TestServer(const std::filesystem::path& tlsCertificate = {}, const std::filesystem::path& tlsKey = {});
    // adjust changes the options before the server starts, e.g. to make a time-out short.
    explicit TestServer(const std::function<void(server::ServerOptions&)>& adjust);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string address() const { return "127.0.0.1"; }
    int taskPort() const;
    int messagePort() const;
    int webPort() const;
    std::string transferKey() const;
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The data directory's parent: a place outside the server's data for the test's own files.
    const std::filesystem::path& scratchDir() const { return scratchDir_; }

    // Ends the server as if its machine went away: sessions, streams, everything.
    void stop();

private:
    std::filesystem::path scratchDir_;
    std::filesystem::path dataDir_;
    std::unique_ptr<server::Server> server_;
};

}  // namespace quorvel::testing
