#pragma once
// The server's web port: the files under DATA/update/ at /update/ (the desks'
// update check reads /update/Update.ini), by GET and HEAD.
#include "core/WebPort.h"

#include <filesystem>
#include <string>

namespace quorvel::server {

class WebServer {
public:
    WebServer(const std::filesystem::path& updateDir, const std::string& address, int port);  // throws on bind failure

    int port() const { return web_.port(); }
    void stop() { web_.stop(); }

private:
    WebPort web_;
};

}  // namespace quorvel::server
