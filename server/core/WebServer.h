#pragma once
// The server's web port: the files under DATA/update/ at /update/ (the desks'
// update check reads /update/Update.ini), by GET and HEAD; with a gateway, the
// reference SMS gateway's requests at /sms/ by POST.
#include "core/WebPort.h"

#include <filesystem>
#include <string>

namespace quorvel::server {

class SmsGateway;

class WebServer {
public:
    // Throws on bind failure. The gateway, when there is one, outlives the web server.
    WebServer(const std::filesystem::path& updateDir, const std::string& address, int port,
              SmsGateway* smsGateway = nullptr);

    int port() const { return web_.port(); }
    void stop() { web_.stop(); }

private:
    WebPort web_;
};

}  // namespace quorvel::server
