#pragma once
// HTTP by hand over one TCP connection to a port of the server: what a test sends is
// exactly what goes on the wire, and the reply is read until the server closes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

namespace quorvel::testing {

// One TCP connection to the web port, written to byte by byte.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << "web port " << port;
        // Only keeps a broken server from hanging the test; nothing waits this long when it works.
        timeval deadline{60, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof deadline);
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void send(const std::string& bytes) {
        // A server that closed the connection early shows in what it answered, not here.
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // Everything the server sends until it closes the connection.
    std::string readToEnd() {
        std::string received;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) received.append(buffer, static_cast<size_t>(n));
        return received;
    }

    int fd() const { return fd_; }

    // Whether the server has answered or closed the connection by now.
    bool heardFrom() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) != 0;
    }

private:
    int fd_;
};

struct HttpReply {
    std::string statusLine;
    int status = 0;                              // 0: no answer at all
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? "(none)" : it->second;
    }
};

inline HttpReply parse(const std::string& raw) {
    HttpReply reply;
    const size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return reply;
    reply.body = raw.substr(end + 4);
    size_t line = raw.find("\r\n");
    reply.statusLine = raw.substr(0, line);
    if (reply.statusLine.size() > 12) reply.status = std::stoi(reply.statusLine.substr(9, 3));
    while (line < end) {
        const size_t next = raw.find("\r\n", line + 2);
        const std::string header = raw.substr(line + 2, next - line - 2);
        const size_t colon = header.find(':');
        std::string name = header.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        reply.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
        line = next;
    }
    return reply;
}

inline HttpReply converse(int port, const std::string& request) {
    RawConnection connection(port);
    connection.send(request);
    return parse(connection.readToEnd());
}

}  // namespace quorvel::testing
