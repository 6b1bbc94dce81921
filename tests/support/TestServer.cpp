/*
 * Starts an in-process server on a new scratch folder and takes both down with the object. Both
 * constructors end in the one that takes a callback: it fills in the options, lets the callback
 * override them, then starts the server that the port getters and stop() forward to.
 */
#include "TestServer.h"

#include "common/BuildSettings.h"
#include "core/Server.h"

#include <random>

namespace quorvel::testing {
namespace {

std::filesystem::path freshDirectory() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("quorvel-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TestServer::TestServer(const std::filesystem::path& tlsCertificate, const std::filesystem::path& tlsKey)
    : TestServer([&](server::ServerOptions& options) {
          options.tlsCertificate = tlsCertificate;
          options.tlsKey = tlsKey;
      }) {}

TestServer::TestServer(const std::function<void(server::ServerOptions&)>& adjust)
    : scratchDir_(freshDirectory()), dataDir_(scratchDir_ / "data") {
    server::ServerOptions options;
    options.dataDir = dataDir_;
    options.taskPort = 0;
    options.messagePort = 0;
    // Port 0 lets the system pick a free port, so tests can run side by side; the getters report
    // the port in use.
    options.webPort = 0;
    options.initPassword = kPassword;
    options.transferKey = QUORVEL_DEFAULT_TRANSFER_KEY;
    options.heartbeat = std::chrono::milliseconds(200);
    options.passwordIterations = 1;  // tests sign on often; the cost is not what they test
    adjust(options);
    server_ = std::make_unique<server::Server>(options);
    server_->start();
}

TestServer::~TestServer() {
    // The server goes first, so it no longer uses the folder being deleted. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(scratchDir_, ec);
}

int TestServer::taskPort() const { return server_->taskPort(); }
int TestServer::messagePort() const { return server_->messagePort(); }
int TestServer::webPort() const { return server_->webPort(); }
std::string TestServer::transferKey() const { return QUORVEL_DEFAULT_TRANSFER_KEY; }
void TestServer::stop() { server_->stop(); }

}  // namespace quorvel::testing
