#include "core/WebPort.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

WebReply WebReply::text(int status, std::string body, std::string contentType) {
    WebReply reply(status);
    reply.text_ = std::move(body);
    reply.contentType_ = std::move(contentType);
    return reply;
}

WebReply::WebReply(WebReply&& other) noexcept
    : status_(other.status_),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      text_(std::move(other.text_)),
      contentType_(std::move(other.contentType_)) {}

WebReply::~WebReply() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

// A POST whose body is still arriving.
struct PendingPost {
    const WebRoute* route;
    std::string rawPath;
    std::string body;
    // Past the cap: what follows is read and dropped so the refusal can still be sent.
    uint64_t dropped = 0;
};

// libmicrohttpd sends a reply only once the request has been read whole. A chunked body
// that passes its cap is read on to its end for the 413, but no further than this many
// caps: a sender that never stops is cut off without one.
constexpr uint64_t kDroppedCaps = 16;

std::string peerAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char text[INET_ADDRSTRLEN] = "";
    if (info && info->client_addr && info->client_addr->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text, sizeof text);
    return text;
}

// Whether the request announces a body longer than cap.
bool announcesMoreThan(MHD_Connection* connection, size_t cap) {
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!length) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long announced = std::strtoull(length, &end, 10);
    return errno == ERANGE || announced > cap;
}

MHD_Result queue(MHD_Connection* connection, WebReply reply, const WebRoute* route) {
    const int fd = reply.releaseFile();
    MHD_Response* response =
        fd >= 0 ? MHD_create_response_from_fd64(reply.size(), fd)
                : MHD_create_response_from_buffer(reply.text().size(), const_cast<char*>(reply.text().data()),
                                                  MHD_RESPMEM_MUST_COPY);
    if (!response) {
        if (fd >= 0) ::close(fd);
        return MHD_NO;
    }
    // As the port has always answered: HTTP/1.0, one request a connection.
    MHD_set_response_options(
        response, static_cast<MHD_ResponseFlags>(MHD_RF_HTTP_1_0_SERVER | MHD_RF_HTTP_1_0_COMPATIBLE_STRICT),
        MHD_RO_END);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType().c_str());
    if (reply.status() == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, route && route->postBodyCap > 0 ? "POST" : "GET, HEAD");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status()), response);
    MHD_destroy_response(response);
    return queued;
}

}  // namespace

struct WebPortCallbacks {
    // Leaves the path as it was sent: the port decodes it itself and refuses an encoded NUL,
    // which would otherwise cut the path short where libmicrohttpd hands it over.
    static size_t keepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

    // Called first with the headers alone, then with each piece of a POST's body, then once
    // with no more to come.
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadSize, void** state) {
        const WebPort& port = *static_cast<const WebPort*>(cls);
        auto* pending = static_cast<PendingPost*>(*state);
        if (!pending) {
            const WebRoute* route = port.routeFor(url);
            if (const int status = WebPort::refusal(route, method)) return queue(connection, WebReply(status), route);
            if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0)
                return queue(connection, WebPort::answer(*route, WebRequest{method, {}, {}, peerAddress(connection)}, url),
                             route);
            // Refused before a byte of it is read: a client that waits for "100 Continue" sends none.
            if (announcesMoreThan(connection, route->postBodyCap))
                return queue(connection, WebReply(MHD_HTTP_CONTENT_TOO_LARGE), route);
            *state = new PendingPost{route, url, {}};
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A body sent in chunks has no length to check beforehand.
            const size_t cap = pending->route->postBodyCap;
            if (pending->dropped > 0 || pending->body.size() + *uploadSize > cap) {
                pending->body.clear();
                pending->dropped += *uploadSize;
                if (pending->dropped > kDroppedCaps * cap) return MHD_NO;
            } else {
                pending->body.append(upload, *uploadSize);
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        if (pending->dropped > 0) return queue(connection, WebReply(MHD_HTTP_CONTENT_TOO_LARGE), pending->route);
        const char* authorization =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
        WebRequest request{
            method, {}, std::move(pending->body), peerAddress(connection), authorization ? authorization : ""};
        return queue(connection, WebPort::answer(*pending->route, std::move(request), pending->rawPath),
                     pending->route);
    }

    static void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
        delete static_cast<PendingPost*>(std::exchange(*state, nullptr));
    }
};

WebPort::WebPort(const std::string& address, int port, std::vector<WebRoute> routes, WebLimits limits, WebTls tls)
    : routes_(std::move(routes)), tls_(std::move(tls)) {
    const int listener = listenOn(address, port);
    port_ = boundPort(listener);
    const bool https = !tls_.certificate.empty();
    std::vector<MHD_OptionItem> tlsOptions;
    if (https) {
        tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(tls_.certificate.c_str())});
        tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(tls_.key.c_str())});
    }
    tlsOptions.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | (https ? MHD_USE_TLS : 0), 0, nullptr, nullptr, &WebPortCallbacks::onRequest,
        this, MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_THREAD_POOL_SIZE, limits.threads,
        MHD_OPTION_CONNECTION_LIMIT, limits.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        limits.connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idleTimeout.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemory, MHD_OPTION_UNESCAPE_CALLBACK,
        &WebPortCallbacks::keepEscapes, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &WebPortCallbacks::onCompleted, nullptr,
        MHD_OPTION_ARRAY, tlsOptions.data(), MHD_OPTION_END);
    if (!daemon_) {
        ::close(listener);
        throw std::runtime_error("web port " + std::to_string(port_) + " cannot be served" +
                                 (https ? " over HTTPS with the certificate and key given" : ""));
    }
}

WebPort::~WebPort() { stop(); }

void WebPort::stop() {
    if (daemon_) MHD_stop_daemon(std::exchange(daemon_, nullptr));
}

const WebRoute* WebPort::routeFor(const std::string& rawPath) const {
    const WebRoute* route = nullptr;
    for (const WebRoute& candidate : routes_) {
        if (rawPath.rfind(candidate.prefix, 0) == 0 && (!route || candidate.prefix.size() > route->prefix.size()))
            route = &candidate;
    }
    return route;
}

int WebPort::refusal(const WebRoute* route, const std::string& method) {
    const bool read = method == MHD_HTTP_METHOD_GET || method == MHD_HTTP_METHOD_HEAD;
    if (route && route->postBodyCap > 0) return method == MHD_HTTP_METHOD_POST ? 0 : MHD_HTTP_METHOD_NOT_ALLOWED;
    if (!read) return MHD_HTTP_METHOD_NOT_ALLOWED;
    return route ? 0 : MHD_HTTP_NOT_FOUND;
}

WebReply WebPort::answer(const WebRoute& route, WebRequest request, const std::string& rawPath) {
    auto path = percentDecoded(std::string_view(rawPath).substr(route.prefix.size()));
    if (!path) return WebReply(MHD_HTTP_BAD_REQUEST);
    request.path = std::move(*path);
    try {
        return route.handler(request);
    } catch (...) {
        // libmicrohttpd's threads are no place for an exception to leave by.
        return WebReply(MHD_HTTP_INTERNAL_SERVER_ERROR);
    }
}

}  // namespace quorvel::server
