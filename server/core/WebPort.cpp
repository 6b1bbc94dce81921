#include "core/WebPort.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace quorvel::server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nothing when an escape is malformed or stands for NUL, which no name may hold.
std::optional<std::string> percentDecoded(std::string_view raw) {
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%') {
            const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
            const int low = high < 0 ? -1 : hexValue(raw[i + 2]);
            if (low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        decoded += c;
    }
    return decoded;
}

// Bound here rather than by libmicrohttpd, so that a port that is taken says why.
int listenOn(const std::string& address, int port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) throw std::runtime_error(std::string("web port: no socket: ") + std::strerror(errno));
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address == "localhost" ? "127.0.0.1" : address.c_str(), &addr.sin_addr) != 1) {
        ::close(listener);
        throw std::runtime_error("web port: not an IPv4 address: " + address);
    }
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 64) != 0) {
        const std::string why = std::strerror(errno);
        ::close(listener);
        throw std::runtime_error("web port " + std::to_string(port) + " cannot be used: " + why);
    }
    return listener;
}

int boundPort(int listener) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

}  // namespace

WebReply WebReply::fileContents(int fd, uint64_t size) {
    WebReply reply(200);
    reply.fd_ = fd;
    reply.size_ = size;
    return reply;
}

WebReply::WebReply(WebReply&& other) noexcept
    : status_(other.status_), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

WebReply::~WebReply() {
    if (fd_ >= 0) ::close(fd_);
}

struct WebPortCallbacks {
    // Leaves the path as it was sent: the port decodes it itself and refuses an encoded NUL,
    // which would otherwise cut the path short where libmicrohttpd hands it over.
    static size_t keepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

    static MHD_Result onRequest(void* port, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char*, size_t*, void**) {
        WebReply reply = static_cast<const WebPort*>(port)->answer(method, url);
        const int fd = reply.releaseFile();
        MHD_Response* response = fd >= 0 ? MHD_create_response_from_fd64(reply.size(), fd)
                                         : MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        if (!response) {
            if (fd >= 0) ::close(fd);
            return MHD_NO;
        }
        // As the port has always answered: HTTP/1.0, one request a connection.
        MHD_set_response_options(
            response, static_cast<MHD_ResponseFlags>(MHD_RF_HTTP_1_0_SERVER | MHD_RF_HTTP_1_0_COMPATIBLE_STRICT),
            MHD_RO_END);
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/octet-stream");
        if (reply.status() == MHD_HTTP_METHOD_NOT_ALLOWED)
            MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status()), response);
        MHD_destroy_response(response);
        return queued;
    }
};

WebPort::WebPort(const std::string& address, int port, std::vector<WebRoute> routes, WebLimits limits)
    : routes_(std::move(routes)) {
    const int listener = listenOn(address, port);
    port_ = boundPort(listener);
    daemon_ = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD, 0, nullptr, nullptr, &WebPortCallbacks::onRequest, this, MHD_OPTION_LISTEN_SOCKET,
        listener, MHD_OPTION_THREAD_POOL_SIZE, limits.threads, MHD_OPTION_CONNECTION_LIMIT, limits.connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(limits.idleTimeout.count()), MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemory,
        MHD_OPTION_UNESCAPE_CALLBACK, &WebPortCallbacks::keepEscapes, nullptr, MHD_OPTION_END);
    if (!daemon_) {
        ::close(listener);
        throw std::runtime_error("web port " + std::to_string(port_) + " cannot be served");
    }
}

WebPort::~WebPort() { stop(); }

void WebPort::stop() {
    if (daemon_) MHD_stop_daemon(std::exchange(daemon_, nullptr));
}

WebReply WebPort::answer(const std::string& method, const std::string& rawPath) const {
    if (method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD) return WebReply(MHD_HTTP_METHOD_NOT_ALLOWED);
    const WebRoute* route = nullptr;
    for (const WebRoute& candidate : routes_) {
        if (rawPath.rfind(candidate.prefix, 0) == 0 && (!route || candidate.prefix.size() > route->prefix.size()))
            route = &candidate;
    }
    if (!route) return WebReply(MHD_HTTP_NOT_FOUND);
    auto path = percentDecoded(std::string_view(rawPath).substr(route->prefix.size()));
    if (!path) return WebReply(MHD_HTTP_BAD_REQUEST);
    try {
        return route->handler(WebRequest{method, std::move(*path)});
    } catch (...) {
        // libmicrohttpd's threads are no place for an exception to leave by.
        return WebReply(MHD_HTTP_INTERNAL_SERVER_ERROR);
    }
}

}  // namespace quorvel::server
