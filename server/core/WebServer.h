#pragma once
// The server's web port: the files under DATA/update/ at /update/ (the desks'
// update check reads /update/Update.ini), by GET and HEAD; with a gateway, the
// reference SMS gateway's requests at /sms/ by POST; with the check-in API,
// terminals' sign-ins at /api/checkin.
#include "core/WebPort.h"

#include <filesystem>
#include <string>

namespace quorvel::server {

class CheckinApi;
class SmsGateway;

class WebServer {
public:
    // Throws on bind failure. The gateway and the API, when there are, outlive the web server.
    WebServer(const std::filesystem::path& updateDir, const std::string& address, int port,
              SmsGateway* smsGateway = nullptr, CheckinApi* checkinApi = nullptr, WebTls tls = {});

    int port() const { return web_.port(); }
    void stop() { web_.stop(); }

private:
    WebPort web_;
};

}  // namespace quorvel::server
