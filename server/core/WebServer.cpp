#include "core/WebServer.h"

#include "core/PlainFileName.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::server {
namespace {

void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string status(int code, const char* text, const std::string& body, bool withBody) {
    std::ostringstream out;
    out << "HTTP/1.0 " << code << ' ' << text << "\r\nContent-Length: " << body.size()
        << "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    if (withBody) out << body;
    return out.str();
}

}  // namespace

WebServer::WebServer(std::filesystem::path updateDir, const std::string& address, int port)
    : updateDir_(std::move(updateDir)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address == "localhost" ? "127.0.0.1" : address.c_str(), &addr.sin_addr) != 1) {
        ::close(listener_);
        throw std::runtime_error("web port: not an IPv4 address: " + address);
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0) {
        const std::string why = std::strerror(errno);
        ::close(listener_);
        throw std::runtime_error("web port " + std::to_string(port) + " cannot be used: " + why);
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

WebServer::~WebServer() { stop(); }

void WebServer::stop() {
    if (stopping_.exchange(true)) return;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

void WebServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        timeval timeout{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        answer(client);
        ::close(client);
    }
}

void WebServer::answer(int client) {
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    const bool head = method == "HEAD";
    if (method != "GET" && !head) return sendAll(client, status(405, "Method Not Allowed", "", false));
    const std::string prefix = "/update/";
    target = target.substr(0, target.find('?'));
    if (target.rfind(prefix, 0) != 0) return sendAll(client, status(404, "Not Found", "", false));

    // Only plain names inside the update folder: no way out of it.
    const std::string name = target.substr(prefix.size());
    if (!isPlainFileName(name) || name.find('%') != std::string::npos)
        return sendAll(client, status(404, "Not Found", "", false));
    const std::filesystem::path file = updateDir_ / name;
    std::ifstream in(file, std::ios::binary);
    if (!std::filesystem::is_regular_file(file) || !in) return sendAll(client, status(404, "Not Found", "", false));
    std::ostringstream body;
    body << in.rdbuf();
    sendAll(client, status(200, "OK", body.str(), !head));
}

}  // namespace quorvel::server
