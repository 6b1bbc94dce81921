#include "core/WebServer.h"

#include "core/CheckinApi.h"
#include "core/PlainFileName.h"
#include "core/SmsGateway.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::server {
namespace {

// A plain name of a regular file in the folder, or 404: a name too long for a file, a
// folder, a pipe (which would wait for a writer, hence O_NONBLOCK) all end here alike.
WebReply updateFile(const std::filesystem::path& updateDir, const WebRequest& request) {
    if (!isPlainFileName(request.path)) return WebReply(404);
    const int fd = ::open((updateDir / request.path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return WebReply(404);
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        ::close(fd);
        return WebReply(404);
    }
    return WebReply::fileContents(fd, static_cast<uint64_t>(file.st_size));
}

std::vector<WebRoute> routes(const std::filesystem::path& updateDir, SmsGateway* smsGateway, CheckinApi* checkinApi) {
    std::vector<WebRoute> routes{
        {"/update/", [updateDir](const WebRequest& request) { return updateFile(updateDir, request); }}};
    if (smsGateway) routes.push_back(smsGateway->route());
    if (checkinApi) routes.push_back(checkinApi->route());
    return routes;
}

}  // namespace

WebServer::WebServer(const std::filesystem::path& updateDir, const std::string& address, int port,
                     SmsGateway* smsGateway, CheckinApi* checkinApi, WebTls tls)
    : web_(address, port, routes(updateDir, smsGateway, checkinApi), {}, std::move(tls)) {}

}  // namespace quorvel::server
