#pragma once
// An HTTP port on libmicrohttpd that anyone may reach: a pool of threads, so a
// silent or slow client holds up no other; an idle time-out; connection limits in
// all and per address; a bound on what a request line and its headers may take.
// Each path prefix has its handler: GET and HEAD (a HEAD gets no body), or POST with
// a body up to the route's cap for routes that take one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace quorvel::server {

struct WebLimits {
    unsigned threads = 4;
    unsigned connections = 256;
    // Desks behind one router share an address, and each fetches a file or two at its start.
    unsigned connectionsPerAddress = 16;
    std::chrono::seconds idleTimeout{5};
    // What one connection may hold: its request line and headers, and the headers of its reply.
    size_t connectionMemory = 16 * 1024;
};

// The port speaks HTTPS with this certificate and key (PEM texts), or plain HTTP when both are empty.
struct WebTls {
    std::string certificate;
    std::string key;
};

struct WebRequest {
    std::string method;  // "GET" or "HEAD", or "POST" on a route that takes a body
    // What follows the handler's prefix, percent-decoded; it never holds a NUL.
    std::string path;
    std::string body;           // a POST's, never over its route's cap
    std::string clientAddress;  // the peer's IPv4 address as text
    std::string authorization;  // the Authorization header, empty without one
};

// A status with no body, the contents of an open file, or a short text.
class WebReply {
public:
    explicit WebReply(int status) : status_(status) {}
    // 200 with the file's bytes; the reply owns the descriptor.
    static WebReply fileContents(int fd, uint64_t size);
    static WebReply text(int status, std::string body, std::string contentType);
    WebReply(WebReply&& other) noexcept;
    WebReply& operator=(WebReply&&) = delete;
    WebReply(const WebReply&) = delete;
    ~WebReply();

    int status() const { return status_; }
    // Hands the descriptor over (-1 when there is no body).
    int releaseFile() { return std::exchange(fd_, -1); }
    uint64_t size() const { return size_; }
    const std::string& text() const { return text_; }
    const std::string& contentType() const { return contentType_; }

private:
    int status_;
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string text_;
    std::string contentType_ = "application/octet-stream";
};

struct WebRoute {
    std::string prefix;  // requests whose path starts with it; the longest matching prefix wins
    std::function<WebReply(const WebRequest&)> handler;
    // Above 0 the route takes POST, and only POST, with a body of at most this many bytes;
    // a longer one is refused with 413 as soon as its length is known.
    size_t postBodyCap = 0;
};

class WebPort {
public:
    // Serves at once on an IPv4 address ("localhost" too); port 0 takes a free one. Throws
    // std::runtime_error with a message for the operator when the port cannot be used.
    WebPort(const std::string& address, int port, std::vector<WebRoute> routes, WebLimits limits = {}, WebTls tls = {});
    ~WebPort();
    WebPort(const WebPort&) = delete;
    WebPort& operator=(const WebPort&) = delete;

    int port() const { return port_; }
    // Stops listening and waits for the requests under way.
    void stop();

private:
    friend struct WebPortCallbacks;
    const WebRoute* routeFor(const std::string& rawPath) const;
    // 0 when the route takes the method, else the status that refuses it.
    static int refusal(const WebRoute* route, const std::string& method);
    static WebReply answer(const WebRoute& route, WebRequest request, const std::string& rawPath);

    std::vector<WebRoute> routes_;
    WebTls tls_;  // libmicrohttpd reads the texts as long as it serves
    int port_ = 0;
    MHD_Daemon* daemon_ = nullptr;
};

}  // namespace quorvel::server
