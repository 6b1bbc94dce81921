#pragma once
// The web port: serves the files under DATA/update/ at /update/ (the desks'
// update check reads /update/Update.ini). GET and HEAD only.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace quorvel::server {

class WebServer {
public:
    WebServer(std::filesystem::path updateDir, const std::string& address, int port);  // throws on bind failure
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    int port() const { return port_; }
    void stop();

private:
    void serve();
    void answer(int client);

    std::filesystem::path updateDir_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quorvel::server
